/*
 * Drives the thread list page in a real window, with two sources of data behind it. List loads go
 * through a real ThreadListService to the fake forum's routes, while searches go to a held service
 * that records each call and leaves it open until the test answers it by index. That lets a test
 * look at the page while a search is still running. Setup waits for the first list load, and
 * cleanup lets running work finish before the window goes.
 */
#include "pages/thread/thread_list_page.h"
#include "services/thread/thread_list_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_thread_list_routes.h"
#include "support/held_search_service.h"
#include "support/task_runner.h"
#include "theme/pelorand_theme_context.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/pinned_thread_shortcut_store.h"
#include "utils/app_context.h"
#include "viewModels/list/thread_list_view_model.h"
#include "viewModels/list/thread_search_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/thread/thread_search_results_body.h"
#include "widgets/thread/title_list_page_body.h"
#include "widgets/thread/top_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class TestThreadListPage final : public QObject {
    Q_OBJECT

    FakeForumFixture m_forum;
    // Shared with the fake routes, so a test can change it and refresh the page to load under the
    // new state.
    std::shared_ptr<FakeThreadListState> m_state;
    std::unique_ptr<ThreadListService> m_listService;
    // Its calls list is in the order of asking, and answer(n, ...) settles the call at index n.
    std::unique_ptr<HeldSearchService> m_search;
    std::unique_ptr<InMemoryPreferencesStore> m_preferences;
    std::unique_ptr<PinnedThreadShortcutStore> m_pinned;
    std::unique_ptr<CurrentUserIdentityController> m_identity;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child, so it must not be deleted here. It dangles from cleanup()
    // until the next init() sets it.
    ThreadListPage* m_page = nullptr;

    // Searches the whole window, not just the page, because dialogs and snack bars are looked up
    // here too. Gives null when nothing has that name and type.
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return m_window->findChild<T*>(name);
    }

    // With several bars present the last one found is read; with none the result is empty, so the
    // callers can poll it.
    QString snackText() const
    {
        const auto bars = m_window->findChildren<QWidget*>(u"floating-snack-bar"_s);
        return bars.isEmpty() ? QString() : bars.last()->accessibleName();
    }

    const ThreadSearchViewModel& search() const { return m_page->searchViewModel(); }

    QLineEdit* field() const { return find<QLineEdit>(u"thread-list-search-field"_s); }

    // Replaces whatever the field held and then presses Return, which is the way a user submits.
    void submit(const QString& text)
    {
        field()->setText(text);
        QTest::keyClick(field(), Qt::Key_Return);
    }

    // The QVERIFY returns from this helper only, so a test whose field did not open is marked
    // failed but carries on.
    void openField()
    {
        QTest::mouseClick(find<QAbstractButton>(u"thread-list-search-button"_s), Qt::LeftButton);
        QVERIFY(search().isSearchExpanded());
    }

private Q_SLOTS:
    // The server starts once and serves all the tests; init() resets it for each of them.
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_forum.reset();
        m_state = registerFakeThreadListRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        for (int tid = 1; tid <= 3; ++tid) {
            // Both numbers fall as the tid rises, 99, 98 and 97, so sorting by either one, highest
            // first, gives the rows as 1, 2, 3.
            m_state->threads.append(
                {fakeThreadListRow(tid, u"帖子 "_s + QString::number(tid)), 100 - tid, 100 - tid});
        }
        m_listService = std::make_unique<ThreadListService>(m_forum.client());
        m_search = std::make_unique<HeldSearchService>(m_forum.client());
        m_preferences = std::make_unique<InMemoryPreferencesStore>();
        m_pinned = std::make_unique<PinnedThreadShortcutStore>(*m_preferences);
        m_identity = std::make_unique<CurrentUserIdentityController>();
        m_context = std::make_unique<AppContext>();
        // The context gets raw pointers. The objects belong to the members above and have to stay
        // alive as long as the page uses them.
        m_context->provideValue<ThreadListService>(m_listService.get(), u"ThreadListService"_s);
        // Registered under the base type and its name, so a page that asks for a
        // ThreadSearchService gets the held one.
        m_context->provideValue<ThreadSearchService>(m_search.get(), u"ThreadSearchService"_s);
        m_context->provideValue<PinnedThreadShortcutStore>(m_pinned.get(),
                                                           u"PinnedThreadShortcutStore"_s);
        m_context->provideValue<CurrentUserIdentityController>(m_identity.get(),
                                                               u"CurrentUserIdentityController"_s);
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        m_page = new ThreadListPage(*m_context, m_window.get());
        // The window has no layout, so the page does not follow its size. Tests that resize the
        // window repeat this call.
        m_page->resize(m_window->size());
        new SnackBarHost(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The page loads on its own after it is built. Without this wait a test could act on a
        // list that is still empty.
        QTRY_VERIFY(!m_page->viewModel().isLoading());
    }

    void cleanup()
    {
        // A load left running would never resume once the page is gone.
        QTRY_VERIFY(!m_page->viewModel().isLoading());
        // Calls that a test left open are settled here, since the loading flag cannot fall while
        // the latest search has no answer.
        m_search->answerRest();
        QTRY_VERIFY(!search().isSearchLoading());
        // Deletes the page with the window, before the context and the services it was built on.
        m_window.reset();
        m_context.reset();
    }

    void openingTheFieldHidesTheButtonAndFocusesTheField()
    {
        auto* button = find<QAbstractButton>(u"thread_list_create_thread_fab"_s);
        // The button stays in the window when it is hidden, so the test looks at whether it takes
        // the mouse instead of whether it exists.
        QVERIFY(!button->testAttribute(Qt::WA_TransparentForMouseEvents));
        openField();
        // Opening the field only expands the search. It becomes active once a word is submitted.
        QVERIFY(!search().isSearchActive());
        QVERIFY(button->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTRY_VERIFY(field()->hasFocus());
        QVERIFY(find(u"thread-list-default-body"_s)); // the list stays under the veil
        QVERIFY(find(u"thread-list-search-veil"_s)->isVisible());
        // A click on the veil closes the search.
        QTest::mouseClick(find(u"thread-list-search-veil"_s), Qt::LeftButton);
        QVERIFY(!search().isSearchEngaged());
    }

    void blankSubmitChangesNothingAndAWordIsTrimmed()
    {
        openField();
        submit(u"   "_s);
        // A blank word starts no request, and the spaces stay in the field as typed.
        QVERIFY(m_search->calls.isEmpty());
        QCOMPARE(field()->text(), u"   "_s);

        submit(u"  雨夜  "_s);
        // The trimmed word is written back to the field as well as sent, so the two cannot differ.
        QCOMPARE(field()->text(), u"雨夜"_s);
        QCOMPARE(m_search->calls.size(), 1);
        QCOMPARE(m_search->calls.at(0).query, u"雨夜"_s);
        QCOMPARE(m_search->calls.at(0).page, 1);
        QVERIFY(search().isSearchActive());
        // Nothing has been answered yet, so the results body must take the list's place while the
        // search is still loading.
        QVERIFY(search().isSearchLoading());
        QVERIFY(find(u"thread-list-search-results-body"_s));
        QVERIFY(!find(u"thread-list-default-body"_s)); // replaced, not hidden
        QCOMPARE(find(u"thread-list-top-bar"_s)->height(), TopBar::searchOnlyHeight);

        // Builds page 1 of 3, which is where the total of 3 below comes from.
        m_search->answer(0, Result<SearchResults>::success(searchResultsOf(1, 3, u"雨夜"_s)));
        QTRY_VERIFY(!search().isSearchLoading());
        QCOMPARE(search().searchResults()->searchRes.totalPage, 3);
    }

    void sortChipsSearchAgainAndBackCloses()
    {
        openField();
        submit(u"雨"_s);
        m_search->answer(0, Result<SearchResults>::success(searchResultsOf(1, 2, u"雨"_s)));
        QTRY_VERIFY(!search().isSearchLoading());
        // Each sort chip searches again from page 1.
        const auto sortCallback = [this](ThreadSearchSort sort) {
            auto* b = find<ThreadSearchResultsBody>(u"thread-list-search-results-body"_s);
            // A chip's name ends in the position of its sort in allThreadSearchSorts(). A sort
            // missing from that list gives -1, which matches no chip and fails the check below.
            QAbstractButton* chip = b->findChild<QAbstractButton*>(
                u"search-sort-chip-"_s + QString::number(allThreadSearchSorts().indexOf(sort)));
            QVERIFY(chip);
            QTest::mouseClick(chip, Qt::LeftButton);
        };
        sortCallback(ThreadSearchSort::newestPublishTime);
        // Clicked while the request of the first chip is still open, so a running search must not
        // block a change of sort. That request, call 1, stays unanswered until cleanup().
        sortCallback(ThreadSearchSort::replyTime);
        // Call 0 is the submitted word, call 1 the publish-time sort and call 2 the reply-time
        // sort.
        QCOMPARE(m_search->calls.size(), 3);
        QCOMPARE(m_search->calls.at(2).sort, ThreadSearchSort::replyTime);
        QCOMPARE(m_search->calls.at(2).page, 1);
        m_search->answer(2, Result<SearchResults>::success(searchResultsOf(1, 5, u"second"_s)));
        QTRY_VERIFY(!search().isSearchLoading());
        QCOMPARE(search().searchResults()->searchRes.totalPage, 5);
        QCOMPARE(search().searchSort(), ThreadSearchSort::replyTime);

        // Closing while a request runs drops its answer.
        submit(u"雪"_s);
        QCOMPARE(m_search->calls.at(3).query, u"雪"_s);
        // True means that back was used up by closing the search; once there is nothing to close
        // it gives false.
        QVERIFY(m_page->interceptBack());
        m_search->answer(3, Result<SearchResults>::success(searchResultsOf(1, 2, u"雪"_s)));
        // Lets the late answer be delivered first, otherwise the empty results below would prove
        // nothing.
        QCoreApplication::processEvents();
        QVERIFY(!search().searchResults());
        QVERIFY(find(u"thread-list-default-body"_s));
        QCOMPARE(field()->text(), QString());
        QVERIFY(!m_page->interceptBack()); // browsing: back is not taken
    }

    void paginationAsksThePageForTheNextOnes()
    {
        openField();
        submit(u"雨"_s);
        // The answer says page 2 of 4 although page 1 was asked for. Next then asks for 3, so the
        // bar counts from the page in the results.
        m_search->answer(0, Result<SearchResults>::success(searchResultsOf(2, 4, u"雨"_s)));
        QTRY_VERIFY(!search().isSearchLoading());
        QTest::mouseClick(find<QAbstractButton>(u"thread-pagination-next"_s), Qt::LeftButton);
        QCOMPARE(m_search->calls.size(), 2);
        QCOMPARE(m_search->calls.at(1).page, 3);
        QCOMPARE(m_search->calls.at(1).query, u"雨"_s);
        // While it loads the bar takes no further page.
        QTest::mouseClick(find<QAbstractButton>(u"thread-pagination-last"_s), Qt::LeftButton);
        QCOMPARE(m_search->calls.size(), 2);
        m_search->answer(1, Result<SearchResults>::success(searchResultsOf(3, 4, u"雨"_s)));
        QTRY_VERIFY(!search().isSearchLoading());
        QCOMPARE(search().searchPage(), 3);
        QTest::mouseClick(find<QAbstractButton>(u"thread-pagination-last"_s), Qt::LeftButton);
        // After page 3 of 4 has arrived, the same button that did nothing during the load asks for
        // page 4.
        QCOMPARE(m_search->calls.at(2).page, 4);
    }

    void failureKeepsTheAskedPageForARetry()
    {
        openField();
        submit(u"雨"_s);
        m_search->answer(0, Result<SearchResults>::failure(u"搜索失败，请稍后重试。"_s));
        QTRY_VERIFY(!search().isSearchLoading());
        // The service's message reaches the view model unchanged.
        QCOMPARE(search().searchError(), std::optional(u"搜索失败，请稍后重试。"_s));
        QVERIFY(!search().searchResults());
        QTest::mouseClick(find<QAbstractButton>(u"search-retry-button"_s), Qt::LeftButton);
        QCOMPARE(m_search->calls.size(), 2);
        // The retry repeats the word and the page that failed, without the field being submitted
        // again.
        QCOMPARE(m_search->calls.at(1).page, 1);
        QCOMPARE(m_search->calls.at(1).query, u"雨"_s);
    }

    void escapeClosesTheSearchOnlyWhileEngaged()
    {
        // With no search open, Escape must leave the state as it is.
        QTest::keyClick(m_page, Qt::Key_Escape);
        QVERIFY(!search().isSearchEngaged());
        openField();
        QTRY_VERIFY(field()->hasFocus());
        QTest::keyClick(field(), Qt::Key_Escape);
        QVERIFY(!search().isSearchEngaged());
        // The veil still exists after closing, so it has to let the mouse through or it would
        // swallow clicks meant for the list.
        QVERIFY(
            find(u"thread-list-search-veil"_s)->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void dimmedTabsCloseTheSearchInsteadOfSwitching()
    {
        openField();
        // Counted after the field is open, so any increase comes from the clicks below.
        const int requests = int(m_forum.server().requests().size());
        // Dimmed tabs let clicks through to the strip under them.
        QWidget* theater = find(u"thread-list-tab-theater"_s);
        QVERIFY(theater->testAttribute(Qt::WA_TransparentForMouseEvents));
        // QTest hands the event straight to the widget it is given, whatever its mouse attribute.
        // The click is therefore sent to the strip, at the spot where the theater tab stands.
        QTest::mouseClick(find(u"thread-list-board-tabs"_s), Qt::LeftButton, {},
                          theater->geometry().center());
        QVERIFY(!search().isSearchEngaged());
        QCOMPARE(m_page->viewModel().board(), ThreadListBoard::main);
        QCOMPARE(int(m_forum.server().requests().size()), requests);
        // Tapping the selected tab sends nothing either.
        QTest::mouseClick(find(u"thread-list-tab-main"_s), Qt::LeftButton);
        QCOMPARE(int(m_forum.server().requests().size()), requests);
        // With the search closed the same tab switches boards, which shows that only the dimming
        // held it back.
        QTest::mouseClick(find(u"thread-list-tab-theater"_s), Qt::LeftButton);
        QCOMPARE(m_page->viewModel().board(), ThreadListBoard::theater);
    }

    void pinnedButtonWithoutAndWithAShortcut()
    {
        auto* pinned = find<QAbstractButton>(u"thread-list-pinned-shortcut-button"_s);
        QTRY_COMPARE(pinned->text(), u"无固定贴"_s);
        // The right button is the one that removes a shortcut; with none pinned it only brings up
        // a notice.
        QTest::mouseClick(pinned, Qt::RightButton);
        QTRY_COMPARE(snackText(), u"当前无固定贴"_s);

        // The title goes into the question cleaned and isolated, so it cannot reorder the words
        // around it.
        runTask(m_pinned->add({u"42"_s, u"置顶的\u202e长篇\n连载"_s}));
        QCOMPARE(pinned->text(), u"氵楼"_s);
        QTest::mouseClick(pinned, Qt::RightButton);
        ConfirmDialog* dialog = nullptr;
        // The lookup and assignment are repeated on each try until the dialog appears. The pointer
        // stays set for the lines after the macro.
        QTRY_VERIFY((dialog = m_window->findChild<ConfirmDialog*>(
                         u"pinned-shortcut-remove-dialog"_s)) != nullptr);
        // The U+202E override is dropped, the newline becomes a space, and the title stands
        // between U+2068 and U+2069.
        QCOMPARE(dialog->findChild<QLabel*>(u"pinned-shortcut-remove-message"_s)->text(),
                 u"是否取消固定当前主贴“\u2068置顶的长篇 连载\u2069”？"_s);
        dialog->cancelButton()->click();
        // The old dialog is gone after this, so the pointer must be looked up again before its
        // next use.
        QTRY_VERIFY(!m_window->findChild<ConfirmDialog*>(u"pinned-shortcut-remove-dialog"_s));
        QVERIFY(m_pinned->currentShortcut());

        QTest::mouseClick(pinned, Qt::RightButton);
        QTRY_VERIFY((dialog = m_window->findChild<ConfirmDialog*>(
                         u"pinned-shortcut-remove-dialog"_s)) != nullptr);
        dialog->confirmButton()->click();
        QTRY_COMPARE(pinned->text(), u"无固定贴"_s);
        QVERIFY(!m_pinned->currentShortcut());
        QTRY_COMPARE(snackText(), u"已取消固定主贴"_s);
    }

    void sortSwitchAndEssenceNote()
    {
        auto* publish = find<QAbstractButton>(u"thread-sort-newest-publish"_s);
        QVERIFY(find<QAbstractButton>(u"thread-sort-newest-reply"_s)->isChecked());
        QTest::mouseClick(publish, Qt::LeftButton);
        QCOMPARE(m_page->viewModel().currentSortType(), SortType::newestPublish);
        QVERIFY(publish->isChecked());
        // The sort changes at once but its list load is still running. It is waited out here so
        // that the next tab click starts from a settled page.
        QTRY_VERIFY(!m_page->viewModel().isLoading());

        QTest::mouseClick(find(u"thread-list-tab-essence"_s), Qt::LeftButton);
        // On the essence board the note takes the place of the sort switcher, and the main board
        // brings the switcher back.
        QTRY_VERIFY(find(u"essence-note"_s)->isVisible());
        QVERIFY(!find(u"sort-switcher"_s)->isVisible());
        QTRY_VERIFY(!m_page->viewModel().isLoading());

        QTest::mouseClick(find(u"thread-list-tab-main"_s), Qt::LeftButton);
        QTRY_VERIFY(find(u"sort-switcher"_s)->isVisible());
        QVERIFY(publish->isChecked()); // the main board kept its sort
    }

    // At any width the sort segments get the width of their labels, and the side buttons
    // stand beside them, each whole inside the bar.
    void controlRowGivesLabelsTheirWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("480") << 480;
        QTest::newRow("720") << 720;
        QTest::newRow("1280") << 1280;
    }

    void controlRowGivesLabelsTheirWidth()
    {
        QFETCH(int, width);
        m_window->resize(width, 700);
        m_page->resize(m_window->size());
        auto* bar = find<TopBar>(u"thread-list-top-bar"_s);
        const QStringList names{u"thread-list-pinned-shortcut-button"_s,
                                u"thread-sort-newest-reply"_s, u"thread-sort-newest-publish"_s,
                                u"thread-list-search-button"_s};
        // Names the first control that is badly placed, or gives an empty string when all are
        // fine. Polling it gives the layout time to settle after the resize, and a failure prints
        // the reason.
        const auto fault = [&]() -> QString {
            QList<QRect> placed;
            for (const QString& name : names) {
                const QWidget* control = find(name);
                // Mapped into the bar's coordinates so that controls with different parents can be
                // compared.
                const QRect rect(control->mapTo(bar, QPoint(0, 0)), control->size());
                if (control->width() < control->sizeHint().width()) {
                    return name + u" is narrower than its label"_s;
                }
                if (!bar->rect().contains(rect)) {
                    return name + u" leaves the bar"_s;
                }
                // Each control is held against those placed before it, which covers each pair
                // once. Rectangles that only touch do not intersect.
                for (const QRect& other : std::as_const(placed)) {
                    if (other.intersects(rect)) {
                        return name + u" covers its neighbour"_s;
                    }
                }
                placed.append(rect);
            }
            return {};
        };
        QTRY_COMPARE(fault(), QString());
    }

    // Tab walks the home screen as it shows: the board tabs, the control row from left to right,
    // the list, in it the top pagination bar, the cards in order and the bottom bar, then the
    // new-thread button; each stop draws its focus ring while it holds the focus.
    void tabWalksTheScreenInOrder()
    {
        // Three rows at two a page make two pages, so the first one shows cards 1 and 2 and has a
        // next page. That is why next is a stop in both pagination bars.
        m_state->pageSize = 2;
        runTask(m_page->viewModel().refresh());
        QTRY_VERIFY(!m_page->viewModel().isLoading() && m_page->viewModel().hasNextPage());
        QTRY_VERIFY(find(u"thread-title-card-2"_s) && find(u"thread-title-card-2"_s)->isVisible());
        // Keyboard focus only follows Tab in an active window.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Tab from nowhere goes to the first stop.
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        const QStringList expected{u"thread-list-tab-main"_s,
                                   u"thread-list-tab-theater"_s,
                                   u"thread-list-tab-essence"_s,
                                   u"thread-list-pinned-shortcut-button"_s,
                                   u"thread-sort-newest-reply"_s,
                                   u"thread-sort-newest-publish"_s,
                                   u"thread-list-search-button"_s,
                                   u"thread-list-scroll"_s,
                                   u"thread-list-pagination-top/thread-pagination-next"_s,
                                   u"thread-title-card-1"_s,
                                   u"thread-title-card-2"_s,
                                   u"thread-list-pagination-bottom/thread-pagination-next"_s,
                                   u"thread_list_create_thread_fab"_s};
        // The top and bottom bars hold buttons with the same object names, so the bar's name is
        // put in front, as in thread-list-pagination-top/thread-pagination-next.
        const auto nameOf = [](const QWidget* widget) {
            const QWidget* bar = widget->parentWidget();
            return bar && bar->objectName().startsWith(u"thread-list-pagination"_s)
                       ? bar->objectName() + u'/' + widget->objectName()
                       : widget->objectName();
        };
        // Counts the pixels that are exactly the primary colour. A control may use that colour for
        // more than its ring, so the counts are compared with each other and not with zero.
        const auto ringPixels = [](QWidget* widget) {
            const QRgb primary = PelorandThemeContext::colorScheme(widget).primary.rgb();
            const QImage image = widget->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    count += image.pixel(x, y) == primary ? 1 : 0;
                }
            }
            return count;
        };
        QStringList walked;
        QWidget* previous = nullptr;
        int previousFocused = 0;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // The first Tab goes to the window, as nothing has the focus yet. Each later one goes
            // to the stop reached before it.
            QTest::keyClick(previous ? previous : m_window.get(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            walked.append(nameOf(focused));
            if (previous) {
                // The ring went with the focus.
                QVERIFY2(ringPixels(previous) < previousFocused, qPrintable(walked.at(i - 1)));
            }
            previous = focused;
            previousFocused = ringPixels(focused);
        }
        QCOMPARE(walked, expected);
    }

    void narrowBarShowsIconsOnly()
    {
        auto* bar = find<TopBar>(u"thread-list-top-bar"_s);
        // The window starts out 900 wide, where the bar still has room for its labels.
        QVERIFY(!bar->isNarrow());
        m_window->resize(430, 700);
        m_page->resize(m_window->size());
        QTRY_VERIFY(bar->isNarrow());
        // With the label gone, the button asks for the width of its icon form, 40.
        QCOMPARE(find(u"thread-list-search-button"_s)->sizeHint().width(), 40);
    }
};

QTEST_MAIN(TestThreadListPage)
#include "test_thread_list_page.moc"
