/*
 * Drives ThreadSearchResultsBody through a ThreadSearchViewModel whose service holds its calls, so
 * a test decides when and how a search ends. init() builds service, context and model anew; a body
 * is attached to the model, a submit or refresh records a call, and answerLast() completes it,
 * after which the tests read the body's children by object name. In the other direction the body's
 * signals are only collected in lists and are not passed on to the model. A body must be gone
 * before cleanup() drops the model, and held calls are answered while the model still exists.
 */
#include "support/fake_forum_fixture.h"
#include "support/held_search_service.h"
#include "support/try_hang_guard.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "viewModels/list/thread_search_view_model.h"
#include "widgets/common/clamped_label.h"
#include "widgets/thread/thread_pagination_bar.h"
#include "widgets/thread/thread_search_result_card.h"
#include "widgets/thread/thread_search_results_body.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The count is independent of the number of hits, so 8 hits can stand for a total of 57. Ids come
// from page and index, hit 1 of page 2 being 6201; they are unique within a page, but from 100
// hits on they overlap with those of the next page.
SearchResults results(int hits, int page, int totalPage, int count)
{
    SearchResults value;
    // The page number is carried here, as text, and nowhere else in the value.
    value.query = QueryInfo{u"雨"_s, u"788"_s, u"general"_s, QString::number(page)};
    value.searchRes.count = count;
    value.searchRes.totalPage = totalPage;
    for (int i = 0; i < hits; ++i) {
        SingleResult hit;
        hit.id = QString::number(6000 + page * 100 + i);
        hit.title = u"雨天第%1帖"_s.arg(i);
        hit.username = u"作者"_s;
        hit.addtime = u"1700000000"_s;
        hit.fid = u"788"_s;
        value.searchRes.data.append(hit);
    }
    return value;
}

// A widget that was never made and one that is hidden both count as not shown. isVisible() also
// needs every ancestor to be visible, so the body must have been shown first.
bool shown(const QWidget& root, const QString& name)
{
    const auto* widget = root.findChild<QWidget*>(name);
    return widget && widget->isVisible();
}

QString summary(const QWidget& root)
{
    return root.findChild<QLabel*>(u"search-result-summary"_s)->text();
}

} // namespace

class TestThreadSearchResultsBody final : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order: the model goes first, then the context, the service
    // and last the forum fixture whose client the service was given.
    FakeForumFixture m_forum;
    std::unique_ptr<HeldSearchService> m_service;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<ThreadSearchViewModel> m_model;

    ThreadSearchViewModel& model() { return *m_model; }

    // Shown at a fixed size over the test's view model; the body lives until the test function
    // ends.
    std::unique_ptr<ThreadSearchResultsBody> makeBody()
    {
        // The body works on the model by reference. As a local of the test function it is
        // destroyed before cleanup() resets the model.
        auto body = std::make_unique<ThreadSearchResultsBody>(model());
        body->resize(640, 720);
        body->show();
        return body;
    }

    // The eight hits of page 2 of 5 in a short body, scrolled 100 down; none when it cannot
    // scroll.
    std::unique_ptr<ThreadSearchResultsBody> scrolledBody()
    {
        const SearchResults found = results(8, 2, 5, 57);
        auto body = makeBody();
        // The height of 300 makes eight cards overflow the view; at the 720 of makeBody() there
        // would be less to scroll.
        body->resize(640, 300);
        searching(found);
        QScrollBar* bar = body->scrollArea()->verticalScrollBar();
        // The scroll range is known only after layout. Until the maximum exceeds 100,
        // setValue(100) could be clamped to a smaller value and the callers would compare with the
        // wrong position.
        if (!QTest::qWaitForWindowExposed(body.get()) ||
            !QTest::qWaitFor([bar] { return bar->maximum() > 100; }, kTryHangGuardMs)) {
            // QVERIFY returns without a value and does not fit here, so the null result leaves the
            // failure to the caller's own QVERIFY.
            return nullptr;
        }
        bar->setValue(100);
        return body;
    }

    void answerLast(Result<SearchResults> result)
    {
        // At least one call must have been recorded. Older calls that are still open stay open,
        // which is how a test keeps a request running.
        m_service->answer(int(m_service->calls.size()) - 1, std::move(result));
    }

    // A search for "雨" answered with the results or failed with the error; loading: a further
    // request for it runs (without an answer, the first one still runs).
    void searching(const std::optional<SearchResults>& found, bool loading = false,
                   const std::optional<QString>& error = std::nullopt)
    {
        // A failing QVERIFY in this helper marks the test as failed but leaves only the helper;
        // the test function itself runs on.
        QVERIFY(model().submitSearch(u"雨"_s));
        if (found) {
            // Results take precedence: if both are given, the error is ignored.
            answerLast(Result<SearchResults>::success(*found));
        } else if (error) {
            answerLast(Result<SearchResults>::failure(*error));
        }
        // The refresh records a second call that nobody answers before cleanup(), so the model has
        // the first answer and is loading at the same time.
        if (loading && (found || error)) {
            detach(model().refreshSearchResults(), nullptr, u"refresh the search"_s);
        }
        // Guards the set-up itself. With neither results nor an error the first call is still
        // open, so such a call of this helper must pass loading as true.
        QCOMPARE(model().isSearchLoading(), loading);
    }

private Q_SLOTS:
    // If this fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_service = std::make_unique<HeldSearchService>(m_forum.client());
        m_context = std::make_unique<AppContext>();
        // Only a plain pointer is handed over, m_service remains the owner. The service must be in
        // the context before fromContext() builds the model from it.
        m_context->provideValue<ThreadSearchService>(m_service.get(), u"ThreadSearchService"_s);
        m_model = ThreadSearchViewModel::fromContext(*m_context);
    }

    void cleanup()
    {
        // Open calls are finished first, while the model that waits for them is alive. The service
        // itself stays until the next init() replaces it, when its users are gone.
        m_service->answerRest();
        m_model.reset();
        m_context.reset();
    }

    void sections_data()
    {
        // An empty error means no failure, and withResults tells an answer with zero hits from no
        // answer at all.
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("hits");
        QTest::addColumn<bool>("withResults");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("summaryText");
        QTest::newRow("first request")
            << true << QString() << 0 << false << u"search-loading-state"_s << u"\"雨\""_s;
        // Without an answer there is no count to show, so the summary holds just the quoted query.
        QTest::newRow("failure") << false << u"搜索失败，请稍后重试。"_s << 0 << false
                                 << u"search-error-state"_s << u"\"雨\""_s;
        QTest::newRow("no hits") << false << QString() << 0 << true << u"search-empty-state"_s
                                 << u"\"雨\" · 共 0 条"_s;
        QTest::newRow("hits") << false << QString() << 3 << true << u"search-results-hits"_s
                              << u"\"雨\" · 共 57 条"_s;
        // While another request runs, the hits already there stay on screen and the loading state
        // does not replace them.
        QTest::newRow("next page loading")
            << true << QString() << 3 << true << u"search-results-hits"_s << u"\"雨\" · 共 57 条"_s;
    }

    void sections()
    {
        QFETCH(bool, loading);
        QFETCH(QString, error);
        QFETCH(int, hits);
        QFETCH(bool, withResults);
        QFETCH(QString, section);
        QFETCH(QString, summaryText);
        auto body = makeBody();
        std::optional<SearchResults> found;
        if (withResults) {
            // A page count of 0 keeps both the page part of the summary and the pagination bar out
            // of these rows.
            found = results(hits, 1, 0, hits ? 57 : 0);
        }
        searching(found, loading, error.isEmpty() ? std::nullopt : std::optional<QString>(error));
        const QStringList all{u"search-loading-state"_s, u"search-error-state"_s,
                              u"search-empty-state"_s, u"search-results-hits"_s};
        for (const QString& name : all) {
            // Checked for all four names, so exactly one section is visible at a time.
            QCOMPARE(shown(*body, name), name == section);
        }
        QVERIFY(shown(*body, u"search-sort-strip"_s));
        QCOMPARE(summary(*body), summaryText);
        // The thin progress sign belongs to existing hits; a first request has its own loading
        // state instead.
        QCOMPARE(shown(*body, u"search-results-progress"_s), loading && hits > 0);
        // Cards are numbered from 0, so card 2 is the third and last one.
        QCOMPARE(shown(*body, u"search-result-card-2"_s), hits == 3);
        QVERIFY(!shown(*body, u"search-pagination-bar"_s));
        if (!error.isEmpty()) {
            QCOMPARE(body->findChild<QLabel*>(u"search-error-state-title"_s)->text(),
                     u"搜索暂时不可用"_s);
            QCOMPARE(body->findChild<QLabel*>(u"search-error-state-message"_s)->text(), error);
        }
    }

    void summaryLine_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("hits");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("totalPage");
        QTest::addColumn<QString>("summaryText");
        QTest::newRow("hits on page 2 of 3")
            << u"雨"_s << 3 << 2 << 3 << u"\"雨\" · 共 57 条 · 第 2/3 页"_s;
        QTest::newRow("no hits, no pages") << u"雨"_s << 0 << 1 << 0 << u"\"雨\" · 共 57 条"_s;
        // Page 4 of 3 has no hits, and "第 4/3 页" would make no sense: the page part needs both
        // hits and a page count.
        QTest::newRow("no hits past the last page")
            << u"雨"_s << 0 << 4 << 3 << u"\"雨\" · 共 57 条"_s;
        QTest::newRow("hits without a page count")
            << u"雨"_s << 3 << 1 << 0 << u"\"雨\" · 共 57 条"_s;
        // The override is removed and the newline becomes a space, which stays in front of the
        // closing quote.
        QTest::newRow("query that cannot reorder the line")
            << u"雨\u202e天\n"_s << 3 << 1 << 1 << u"\"雨天 \" · 共 57 条 · 第 1/1 页"_s;
    }

    void summaryLine()
    {
        QFETCH(QString, query);
        QFETCH(int, hits);
        QFETCH(int, page);
        QFETCH(int, totalPage);
        QFETCH(QString, summaryText);
        // The function is static and gets all it needs as arguments, so neither a body nor a
        // search is involved.
        QCOMPARE(ThreadSearchResultsBody::summaryText(query, results(hits, page, totalPage, 57)),
                 summaryText);
    }

    void emptyStateTexts_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("summaryText");
        QTest::newRow("with query") << u"雨"_s << u"没有找到相关帖子"_s
                                    << u"换个关键词，或者切换排序再试试"_s << u"\"雨\" · 共 0 条"_s;
        QTest::newRow("without query") << QString() << u"请输入关键词后搜索"_s
                                       << u"支持在标题和内容中搜索"_s << u"请输入关键词并搜索"_s;
    }

    void emptyStateTexts()
    {
        QFETCH(QString, query);
        QFETCH(QString, title);
        QFETCH(QString, line);
        QFETCH(QString, summaryText);
        auto body = makeBody();
        // Without a query nothing is submitted: the row checks what the body shows for a model
        // that has not searched yet.
        if (!query.isEmpty()) {
            QVERIFY(model().submitSearch(query));
            answerLast(Result<SearchResults>::success(results(0, 1, 0, 0)));
        }
        QVERIFY(shown(*body, u"search-empty-state"_s));
        QCOMPARE(body->findChild<QLabel*>(u"search-empty-state-title"_s)->text(), title);
        QCOMPARE(body->findChild<QLabel*>(u"search-empty-state-message"_s)->text(), line);
        QCOMPARE(summary(*body), summaryText);
    }

    void pagination_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QList<int>>("requested");
        // Requests of first, previous, next and last; -1 where the button is disabled.
        QTest::newRow("first of five") << 1 << 5 << false << QList<int>{-1, -1, 2, 5};
        // From page 3 of 5 the four buttons ask for 1, 2, 4 and 5.
        QTest::newRow("middle") << 3 << 5 << false << QList<int>{1, 2, 4, 5};
        QTest::newRow("last of five") << 5 << 5 << false << QList<int>{1, 4, -1, -1};
        // Page 3 has neighbours on both sides, so it is the running request alone that disables
        // the buttons.
        QTest::newRow("loading") << 3 << 5 << true << QList<int>{-1, -1, -1, -1};
    }

    void pagination()
    {
        QFETCH(int, page);
        QFETCH(int, total);
        QFETCH(bool, loading);
        QFETCH(QList<int>, requested);
        QList<int> pages;
        auto body = makeBody();
        // The page is recorded but not requested from the model, so the bar stays on the same page
        // for all four clicks.
        connect(body.get(), &ThreadSearchResultsBody::pageRequested, this,
                [&pages](int p) { pages.append(p); });
        searching(results(3, page, total, 57), loading);
        auto* bar = body->findChild<ThreadPaginationBar*>(u"search-pagination-bar"_s);
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->options().page, page);
        QCOMPARE(bar->options().firstLabel, u"跳至首页"_s);
        QCOMPARE(bar->options().lastLabel, std::optional<QString>(u"跳至末页"_s));
        const QStringList buttons{u"thread-pagination-first"_s, u"thread-pagination-previous"_s,
                                  u"thread-pagination-next"_s, u"thread-pagination-last"_s};
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            auto* button = bar->findChild<QAbstractButton*>(buttons.at(i));
            QVERIFY2(button, qPrintable(buttons.at(i)));
            QCOMPARE(button->isEnabled(), requested.at(i) != -1);
            pages.clear();
            button->click();
            // click() does nothing on a disabled button, so its list stays empty. For an enabled
            // one the exact list also rules out a second signal.
            QCOMPARE(pages, requested.at(i) == -1 ? QList<int>{} : QList<int>{requested.at(i)});
        }
    }

    void singlePageHasNoBar()
    {
        auto body = makeBody();
        // The hits are shown, but with a single page there is nowhere to go and the bar stays
        // away.
        searching(results(3, 1, 1, 3));
        QVERIFY(shown(*body, u"search-result-card-0"_s));
        QVERIFY(!shown(*body, u"search-pagination-bar"_s));
    }

    void sortChipsCallBackWithTheirValue()
    {
        QList<ThreadSearchSort> sorts;
        auto body = makeBody();
        connect(body.get(), &ThreadSearchResultsBody::sortChangeRequested, this,
                [&sorts](ThreadSearchSort s) { sorts.append(s); });
        model().onSearchSortChanged(ThreadSearchSort::replyTime);
        // The request is left open on purpose: the chips must be there and react while a search is
        // loading.
        searching(std::nullopt, true);
        // A chip's number is its sort's position in the list of all sorts, counted from 0.
        auto* selected = body->findChild<QAbstractButton*>(u"search-sort-chip-3"_s);
        auto* other = body->findChild<QAbstractButton*>(u"search-sort-chip-4"_s);
        QVERIFY(selected && other);
        QCOMPARE(selected->text(), u"回复时间"_s);
        QVERIFY(selected->isChecked());
        QVERIFY(!other->isChecked());
        // A click on the chip already selected is reported too; what to do with it is up to the
        // receiver.
        QTest::mouseClick(selected, Qt::LeftButton);
        QTest::mouseClick(other, Qt::LeftButton);
        QCOMPARE(sorts, (QList<ThreadSearchSort>{ThreadSearchSort::replyTime,
                                                 ThreadSearchSort::lightsInLastMonth}));
        // The selection follows the state only.
        QVERIFY(selected->isChecked());
        QVERIFY(!other->isChecked());
    }

    // However narrow the body, every chip stands whole inside the visible part, none on
    // another, and the summary below them all.
    void everySortChipInSight_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("480") << 480;
        QTest::newRow("720") << 720;
        QTest::newRow("1280") << 1280;
    }

    void everySortChipInSight()
    {
        QFETCH(int, width);
        auto body = makeBody();
        body->resize(width, 720);
        searching(results(3, 1, 1, 3));
        const QWidget* viewport = body->scrollArea()->viewport();
        // Rectangles are mapped to the viewport, so they can be compared with its own rect and
        // with each other, whatever the nesting of the widgets.
        const auto placed = [viewport](const QWidget* widget) {
            return QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        };
        // Describes the first fault found, or returns an empty string when all is well. A text
        // instead of a bool lets a failed comparison name the chip.
        const auto fault = [&]() -> QString {
            QList<QRect> chips;
            for (qsizetype i = 0; i < allThreadSearchSorts().size(); ++i) {
                const auto* chip =
                    body->findChild<QWidget*>(u"search-sort-chip-"_s + QString::number(i));
                const QRect rect = placed(chip);
                if (!chip->isVisible() || !viewport->rect().contains(rect)) {
                    return chip->objectName() + u" out of sight"_s;
                }
                // Comparing with the chips already placed covers every pair once.
                for (const QRect& other : std::as_const(chips)) {
                    if (other.intersects(rect)) {
                        return chip->objectName() + u" covers another chip"_s;
                    }
                }
                chips.append(rect);
            }
            const QRect summaryRect = placed(body->findChild<QWidget*>(u"search-result-summary"_s));
            for (const QRect& chip : std::as_const(chips)) {
                // QRect::bottom() is the last row inside the rectangle: a chip with top 10 and
                // height 30 ends at 39, so a summary starting at 40 is fine and one at 39 shares a
                // row with it.
                if (chip.bottom() >= summaryRect.top()) {
                    return u"the summary is not below the chips"_s;
                }
            }
            return {};
        };
        // Layout may need some rounds of the event loop after the resize, so the check is repeated
        // until it holds or times out.
        QTRY_COMPARE(fault(), QString());
    }

    void retryCallsRefresh_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::newRow("error state") << true;
        QTest::newRow("empty state") << false;
    }

    void retryCallsRefresh()
    {
        QFETCH(bool, failed);
        auto body = makeBody();
        if (failed) {
            searching(std::nullopt, false, u"搜索失败，请稍后重试。"_s);
        } else {
            searching(results(0, 1, 0, 0));
        }
        // The search that set up the state is already among the calls, so only those after this
        // point count as refreshes.
        const qsizetype before = m_service->calls.size();
        const auto refreshes = [&] { return m_service->calls.size() - before; };
        const QString state = failed ? u"search-error-state"_s : u"search-empty-state"_s;
        // Both states name their button alike, so the search starts from the state being tested
        // and not from the body.
        auto* retry =
            body->findChild<QWidget*>(state)->findChild<QAbstractButton*>(u"search-retry-button"_s);
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        // The request may reach the service only after the event loop has run, hence the wait.
        QTRY_COMPARE(refreshes(), 1);
    }

    void cardTapOpensItsHit()
    {
        QList<QString> opened;
        auto body = makeBody();
        connect(body.get(), &ThreadSearchResultsBody::openResultRequested, this,
                [&opened](const SingleResult& hit) { opened.append(hit.id); });
        const SearchResults found = results(3, 2, 5, 57);
        searching(found);
        QVERIFY(QTest::qWaitForWindowExposed(body.get()));
        auto* card = body->findChild<ThreadSearchResultCard*>(u"search-result-card-1"_s);
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
        // Card 1 belongs to the hit with index 1, here id 6201; a list of exactly one id also
        // shows that the click opened it only once.
        QCOMPARE(opened, QList<QString>{found.searchRes.data.at(1).id});
    }

    // Thousands of hits make only the cards near the view; scrolling makes the others as they
    // come into view and drops those far behind.
    void manyHitsMakeOnlyTheCardsNearTheView()
    {
        auto body = makeBody();
        searching(results(2000, 1, 1, 2000));
        QVERIFY(QTest::qWaitForWindowExposed(body.get()));
        QVERIFY(shown(*body, u"search-result-card-0"_s));
        // Counts the card widgets that exist, not the hits.
        const qsizetype made = body->cards().size();
        QVERIFY2(made > 1 && made < 30, qPrintable(QString::number(made)));
        // Looks for the widget itself and not with shown(), as a hidden card would still cost
        // memory and time.
        QVERIFY(!body->findChild<QWidget*>(u"search-result-card-1999"_s));

        QScrollBar* bar = body->scrollArea()->verticalScrollBar();
        // One jump is not enough: real card heights replace the counted ones as cards are made,
        // which can move the maximum. The jump is repeated until the last card is shown and the
        // bar still stands at its end.
        QVERIFY(QTest::qWaitFor(
            [&] {
                bar->setValue(bar->maximum());
                return shown(*body, u"search-result-card-1999"_s) && bar->value() == bar->maximum();
            },
            kTryHangGuardMs));
        // The limit also holds after the jump, so cards left behind are dropped and do not pile
        // up.
        QVERIFY(body->cards().size() < 30);
        QVERIFY(!body->findChild<QWidget*>(u"search-result-card-0"_s));
        const QWidget* viewport = body->scrollArea()->viewport();
        const QWidget* last = body->findChild<QWidget*>(u"search-result-card-1999"_s);
        const QRect lastInView(last->mapTo(viewport, QPoint(0, 0)), last->size());
        // The last card must fit in completely at the end of the range; a total height counted too
        // small would cut it off.
        QVERIFY(viewport->rect().contains(lastInView));
    }

    // Cards made above the view that are taller or shorter than counted move the scroll
    // position with them: the card in view does not jump.
    void cardInViewStaysPutWhileCardsAboveAreMade()
    {
        SearchResults found = results(600, 1, 1, 600);
        // Three kinds of card take turns: a plain one, one with a 144-character excerpt and one
        // with a 150-character title and a badge. No single assumed height can fit them all, so
        // corrections are bound to occur.
        for (qsizetype i = 0; i < found.searchRes.data.size(); ++i) {
            SingleResult& hit = found.searchRes.data[i];
            if (i % 3 == 1) {
                hit.content = u"雨夜的灯光、舞台和观众。"_s.repeated(12);
            } else if (i % 3 == 2) {
                hit.title = u"很长的标题"_s.repeated(30);
                hit.badge = QList<ResultBadge>{{u"精华"_s, u"#ff6600"_s}};
            }
        }
        auto body = makeBody();
        searching(found);
        QVERIFY(QTest::qWaitForWindowExposed(body.get()));
        QScrollBar* bar = body->scrollArea()->verticalScrollBar();
        // With more than 10,000 to scroll, the middle is over 5,000 down, leaving many cards above
        // that have not been made yet.
        QTRY_VERIFY(bar->maximum() > 10000);
        bar->setValue(bar->maximum() / 2);
        // Lets the cards around the new position be made before one of them is picked as the
        // anchor.
        QCoreApplication::processEvents();

        const QWidget* viewport = body->scrollArea()->viewport();
        QWidget* anchor = nullptr;
        for (QWidget* card : body->cards()) {
            // Takes the first card in the list whose top edge is not above the view, so its
            // position can be followed while cards above it appear.
            if (card->mapTo(viewport, QPoint(0, 0)).y() >= 0) {
                anchor = card;
                break;
            }
        }
        QVERIFY(anchor);
        const QString name = anchor->objectName();
        const int y = anchor->mapTo(viewport, QPoint(0, 0)).y();
        for (int step = 1; step <= 12; ++step) {
            // The step starts from the current value, not from a precomputed one, because the body
            // may have shifted the bar to make up for a corrected height.
            bar->setValue(bar->value() - 40);
            QCoreApplication::processEvents();
            // Comparing pointers shows that the card was kept and not replaced by a new one of the
            // same name.
            QCOMPARE(body->findChild<QWidget*>(name), anchor);
            // Scrolling up by 40 moves the card down by exactly 40, so after 12 steps it is 480
            // below its start. A height correction that was not balanced would show up as a
            // different offset.
            QCOMPARE(anchor->mapTo(viewport, QPoint(0, 0)).y(), y + 40 * step);
        }
    }

    void loadingFlagKeepsCardsAndScroll()
    {
        auto body = scrolledBody();
        QVERIFY(body);
        QScrollBar* bar = body->scrollArea()->verticalScrollBar();
        // The pointer is kept to tell later whether the same widget is still there; a rebuilt card
        // would have the same object name.
        auto* card = body->findChild<ThreadSearchResultCard*>(u"search-result-card-0"_s);

        detach(model().refreshSearchResults(), nullptr, u"refresh the search"_s);
        QVERIFY(model().isSearchLoading());
        QCOMPARE(body->findChild<ThreadSearchResultCard*>(u"search-result-card-0"_s), card);
        QCOMPARE(bar->value(), 100);
        // A fresh answer for the page already shown leaves the reader where they were.
        answerLast(Result<SearchResults>::success(results(8, 2, 5, 57)));
        QCOMPARE(bar->value(), 100);

        // A different page starts at the top: the position goes back to 0 with its answer.
        model().onSearchPageRequested(3);
        answerLast(Result<SearchResults>::success(results(8, 3, 5, 57)));
        QCOMPARE(bar->value(), 0);
    }

    // A hit renamed by a saved edit shows its new title in the card it has, where the reader
    // left the list.
    void aRenamedHitKeepsItsCardAndTheScroll()
    {
        auto body = scrolledBody();
        QVERIFY(body);
        QScrollBar* bar = body->scrollArea()->verticalScrollBar();
        auto* card = body->findChild<ThreadSearchResultCard*>(u"search-result-card-1"_s);
        QVERIFY(card);
        // Looks the card up by name on each call, so it reads what the body holds now and not what
        // an earlier pointer showed.
        const auto titleOf = [&body](const QString& card) {
            return body->findChild<QWidget*>(card)
                ->findChild<ClampedLabel*>(u"search-result-title"_s)
                ->text();
        };

        // The edited title is plain text, not html like the titles of a search answer: <夜> must
        // not be taken for a tag, nor the & for the start of a reference.
        model().showEditedTitle(model().items().at(1).id, u"[剧透]雨<夜> & 灯"_s);
        QCOMPARE(body->findChild<ThreadSearchResultCard*>(u"search-result-card-1"_s), card);
        QCOMPARE(titleOf(u"search-result-card-1"_s), u"[剧透]雨<夜> & 灯"_s);
        // The accessible name is a separate property, so a change of the label alone would leave
        // screen readers with the old title.
        QCOMPARE(card->accessibleName(), u"[剧透]雨<夜> & 灯"_s);
        // The neighbour keeps its title, so the edit is matched by the id of the hit.
        QCOMPARE(titleOf(u"search-result-card-0"_s), u"雨天第0帖"_s);
        QCOMPARE(bar->value(), 100);
    }
};

QTEST_MAIN(TestThreadSearchResultsBody)
#include "test_thread_search_results_body.moc"
