/*
 * Runs the thread list page against a fake forum server, from loading and empty states to paging,
 * scrolling and opening a thread. Each test fills the shared fake state with rows, builds a view
 * model that loads them through the real service, and puts a page body on top of it. Clicks and
 * scrolls on the body then drive the model, whose requests go back to the fake server. Rows must
 * be in place before the model is made, and the body must be destroyed before the model it refers
 * to.
 */
#include "services/thread/thread_list_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_http_response.h"
#include "support/fake_thread_list_routes.h"
#include "support/try_hang_guard.h"
#include "support/ui/app_router_harness.h"
#include "viewModels/list/thread_list_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/thread/single_thread_title_card.h"
#include "widgets/thread/thread_title_blur_mask.h"
#include "widgets/thread/title_list_page_body.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Names follow the order of cards(), which on a long page holds just the cards that exist at that
// moment, not every row.
QStringList cardNames(const TitleListPageBody& body)
{
    QStringList names;
    for (const SingleThreadTitleCard* card : body.cards()) {
        names.append(card->objectName());
    }
    return names;
}

// Returns six buttons in a fixed order: 0 to 2 are first, previous and next of the top bar, 3 to 5
// the same for the bottom bar. Tests click by these indexes, so 2 and 5 both mean next. Both bars
// must exist, though they may be hidden, because findChild() also finds hidden widgets.
QList<QPushButton*> paginationButtons(const TitleListPageBody& body)
{
    QList<QPushButton*> buttons;
    for (const QString& bar :
         {u"thread-list-pagination-top"_s, u"thread-list-pagination-bottom"_s}) {
        for (const QString& name : {u"thread-pagination-first"_s, u"thread-pagination-previous"_s,
                                    u"thread-pagination-next"_s}) {
            buttons.append(body.findChild<QWidget*>(bar)->findChild<QPushButton*>(name));
        }
    }
    return buttons;
}

// first, previous, next of the bottom bar
QList<bool> bottomButtonsEnabled(const TitleListPageBody& body)
{
    QList<bool> enabled;
    for (QPushButton* button : paginationButtons(body).mid(3)) {
        enabled.append(button->isEnabled());
    }
    return enabled;
}

QScrollBar* scrollBar(const TitleListPageBody& body)
{
    return body.scrollArea()->verticalScrollBar();
}

// Scrolls the list once the body has put back its board's offset; scrolling earlier is undone.
bool scrollTo(const TitleListPageBody& body, const ThreadListViewModel& model, int offset)
{
    return QTest::qWaitFor(
        [&] {
            // Set again on every poll, as an earlier value may have been overwritten by the
            // restore. The bar clamps the offset, so the saved offset is compared with the bar's
            // value and not with the requested one.
            scrollBar(body)->setValue(offset);
            return model.boardScrollOffset(model.board()) == scrollBar(body)->value();
        },
        kTryHangGuardMs);
}

// The label must exist, but it need not be visible.
QString labelText(const TitleListPageBody& body, const QString& name)
{
    return body.findChild<QLabel*>(name)->text();
}

} // namespace

class TestTitleListPageBody final : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the service goes before the forum fixture whose
    // client it uses.
    FakeForumFixture m_forum;
    std::shared_ptr<FakeThreadListState> m_state;
    std::unique_ptr<ThreadListService> m_service;
    CurrentUserIdentityController m_identity;

    // Rows newest-first in the order given; zone 253 puts them on the theater board.
    void addThreads(int count, qint64 firstTid, qint64 zoneId = 0)
    {
        for (int i = 0; i < count; ++i) {
            const qint64 tid = firstTid + i;
            // Age counts on from the rows already stored, so a second batch is older than the
            // first. After 20 rows the next one gets 100000 - 20 = 99980.
            const qint64 age = m_state->threads.size();
            m_state->threads.append(
                {fakeThreadListRow(tid, u"帖子 %1"_s.arg(tid), u"观众甲"_s, zoneId), 100000 - age,
                 100000 - age, false});
        }
    }

    // Creating the model already starts the first load, so waiting for it to end is enough.
    // QVERIFY returns without a value and cannot be used in a function that returns something; a
    // timeout therefore just warns, and the caller's own checks fail later.
    std::unique_ptr<ThreadListViewModel> loadedModel()
    {
        auto model = ThreadListViewModel::defaultList(*m_service);
        if (!QTest::qWaitFor([&] { return !model->isLoading(); }, kTryHangGuardMs)) {
            qWarning("the thread list did not load");
        }
        return model;
    }

    // The fixed 640x480 size decides how much can be scrolled and how many cards a long page
    // makes. With a parent, the body also belongs to the Qt object tree, so it must be deleted
    // before that parent.
    std::unique_ptr<TitleListPageBody> shownBody(ThreadListViewModel& model,
                                                 QWidget* parent = nullptr)
    {
        auto body = std::make_unique<TitleListPageBody>(model, m_identity, parent);
        body->resize(640, 480);
        body->show();
        return body;
    }

private Q_SLOTS:
    // The server starts once for the whole class; init() clears it before each test.
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_forum.reset();
        // Routes go in after the reset, and each registration gives a new state object, so rows
        // from one test do not reach the next.
        m_state = registerFakeThreadListRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        m_service = std::make_unique<ThreadListService>(m_forum.client());
    }

    void firstStartShowsLoadingThenCards()
    {
        addThreads(3, 100);
        m_state->pinned = {fakeThreadListRow(101, u"版规"_s), fakeThreadListRow(7, u"公告"_s)};
        // Made directly and not with loadedModel(), because the loading state has to be seen
        // before the event loop delivers the reply.
        auto model = ThreadListViewModel::defaultList(*m_service);
        auto body = shownBody(*model);

        auto* loading = body->findChild<QWidget*>(u"thread-list-loading-state"_s);
        QVERIFY(loading->isVisible());
        QCOMPARE(labelText(*body, u"thread-list-loading-title"_s), u"正在加载主版帖子列表"_s);
        QCOMPARE(labelText(*body, u"thread-list-loading-hint"_s), u"下拉也可以手动刷新"_s);
        QVERIFY(!body->findChild<QWidget*>(u"thread-list-pagination-top"_s)->isVisible());

        QTRY_VERIFY(!model->isLoading());
        // Thread 101 is both pinned and on the page, so its pinned card gets a suffix that keeps
        // the two names apart. Thread 7 is pinned but not on the page and keeps the plain name.
        QVERIFY(!loading->isVisible());
        // Pinned rows first; the thread that is also on the page keeps both cards.
        QCOMPARE(cardNames(*body),
                 (QStringList{u"thread-title-card-101-pinned"_s, u"thread-title-card-7"_s,
                              u"thread-title-card-100"_s, u"thread-title-card-101"_s,
                              u"thread-title-card-102"_s}));
        QVERIFY(body->cards().first()->isVisible());
        QCOMPARE(scrollBar(*body)->value(), 0);
    }

    void emptyStates_data()
    {
        QTest::addColumn<ThreadListBoard>("board");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("main") << ThreadListBoard::main << u"这里暂时没有主版帖子"_s
                              << u"可以下拉刷新，或者点下面再试一次"_s;
        QTest::newRow("theater") << ThreadListBoard::theater << u"这里暂时没有剧场帖子"_s
                                 << u"可以下拉刷新，或者点下面再试一次"_s;
        QTest::newRow("essence") << ThreadListBoard::essence << u"暂无精华帖"_s
                                 << u"稍后再来看看，或者下拉刷新试试"_s;
    }
    void emptyStates()
    {
        QFETCH(ThreadListBoard, board);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // The rows go to a board other than the tested one: zone 0 when testing the theater board,
        // zone 253 otherwise. An empty result thus shows that the board filters, not that the
        // forum has no threads.
        addThreads(2, 500, board == ThreadListBoard::theater ? 0 : 253);
        auto model = loadedModel();
        model->setBoard(board);
        QTRY_VERIFY(!model->isLoading());
        auto body = shownBody(*model);

        QVERIFY(body->findChild<QWidget*>(u"thread-list-empty-state"_s)->isVisible());
        QCOMPARE(labelText(*body, u"thread-list-empty-title"_s), title);
        QCOMPARE(labelText(*body, u"thread-list-empty-message"_s), message);
        QVERIFY(body->cards().isEmpty());

        // Clears the requests of the first loads, so whatever is recorded afterwards comes from
        // the retry button.
        m_forum.server().clearRequests();
        QTest::mouseClick(body->findChild<QPushButton*>(u"thread-list-retry-button"_s),
                          Qt::LeftButton);
        QVERIFY(model->isLoading());
        QTRY_VERIFY(!model->isLoading());
        QVERIFY(!m_forum.server().requests().isEmpty());
    }

    void pagingDisablesBarsAndScrollsToTop()
    {
        // With 20 rows a page, 45 rows make pages of 20, 20 and 5. Page 2 therefore starts at tid
        // 1020 and page 3 has 5 rows.
        addThreads(45, 1000);
        auto model = loadedModel();
        auto body = shownBody(*model);
        QCOMPARE(body->rowCount(), 20);
        QCOMPARE(bottomButtonsEnabled(*body), (QList<bool>{false, false, true}));

        QScrollBar* bar = scrollBar(*body);
        QVERIFY(scrollTo(*body, *model, bar->maximum()));
        // Without a real offset here, the later check for a return to 0 would pass by itself.
        QVERIFY(bar->value() > 0);
        QTest::mouseClick(paginationButtons(*body).at(5), Qt::LeftButton);
        QTRY_VERIFY(model->isLoading());
        QVERIFY(body->findChild<QWidget*>(u"thread-list-progress"_s)->isVisible());
        // Both bars are locked during the load, so a second click cannot start another page
        // change.
        for (QPushButton* button : paginationButtons(*body)) {
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        }
        QTRY_VERIFY(!model->isLoading());
        QTRY_COMPARE(bar->value(), 0);
        QVERIFY(!body->findChild<QWidget*>(u"thread-list-progress"_s)->isVisible());
        QCOMPARE(model->currentBoardPaginationCurrentPage(), 2);
        QCOMPARE(body->cards().first()->objectName(), u"thread-title-card-1020"_s);
        QCOMPARE(bottomButtonsEnabled(*body), (QList<bool>{true, true, true}));

        QTest::mouseClick(paginationButtons(*body).at(5), Qt::LeftButton);
        // Waits for the page number before the loading flag; the flag may still be false just
        // after the click, before the change has begun.
        QTRY_COMPARE(model->currentBoardPaginationCurrentPage(), 3);
        QTRY_VERIFY(!model->isLoading());
        QCOMPARE(body->rowCount(), 5);
        QCOMPARE(bottomButtonsEnabled(*body), (QList<bool>{true, true, false}));

        QTest::mouseClick(paginationButtons(*body).at(0), Qt::LeftButton); // 回到首页
        QTRY_COMPARE(model->currentBoardPaginationCurrentPage(), 1);
        QTRY_VERIFY(!model->isLoading());
        QCOMPARE(bottomButtonsEnabled(*body), (QList<bool>{false, false, true}));
    }

    // One failed page change, one message; the page and rows stay those shown.
    void failedPageChangeShowsOneMessage()
    {
        addThreads(45, 1000);
        auto model = loadedModel();
        QWidget window;
        window.resize(640, 480);
        // The window owns the host, which gives the body's messages a place to appear.
        new SnackBarHost(&window);
        auto body = shownBody(*model, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Searches the window anew on each call, so QTRY_COMPARE can see a snack bar that appears
        // later.
        const auto snackBars = [&window] {
            return window.findChildren<QWidget*>(u"floating-snack-bar"_s);
        };
        // Queues a single error reply, which the first page change uses up. The second click then
        // gets the normal route again.
        m_forum.server().queueResponses("GET", u"api."_s + m_forum.endpoints().forumDomain,
                                        u"/1/8.0.68/topics/getTopicThreads"_s,
                                        FakeHttpResponse::json("{}", 503));
        // Must be set before the click that triggers the warning. It is also a check, since QTest
        // fails the test if the expected message never arrives.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^Failed to change the thread list page: .*"_s));

        QTest::mouseClick(paginationButtons(*body).at(2), Qt::LeftButton);
        QTRY_COMPARE(snackBars().size(), 1);
        QCOMPARE(snackBars().first()->accessibleName(),
                 u"帖子列表加载失败：服务器返回了错误（HTTP 503），请稍后重试。"_s);
        QVERIFY(!model->isLoading());
        QCOMPARE(model->currentBoardPaginationCurrentPage(), 1);
        QCOMPARE(body->cards().first()->objectName(), u"thread-title-card-1000"_s);

        // The next change goes through and adds no message.
        QTest::mouseClick(paginationButtons(*body).at(2), Qt::LeftButton);
        QTRY_COMPARE(model->currentBoardPaginationCurrentPage(), 2);
        QTRY_VERIFY(!model->isLoading());
        // The one bar still counted is that of the failed change.
        QCOMPARE(snackBars().size(), 1);
        // The body is held by the unique_ptr and is also a child of the window. Deleting it first
        // takes it out of the window's children, so it is not deleted twice.
        body.reset();
    }

    // Only the cards near the view exist; the others are made as they come into view.
    void longPageMakesOnlyTheCardsNearTheView()
    {
        // Puts all 400 rows on one page, tids 5000 to 5399, so that making a card for each row
        // would be easy to tell from making those near the view.
        m_state->pageSize = 400;
        addThreads(400, 5000);
        auto model = loadedModel();
        auto body = shownBody(*model);
        QCOMPARE(body->rowCount(), 400);
        QTRY_VERIFY(!body->cards().isEmpty());
        QVERIFY2(body->cards().size() < 30, qPrintable(QString::number(body->cards().size())));
        QCOMPARE(body->cards().first()->objectName(), u"thread-title-card-5000"_s);

        QScrollBar* bar = scrollBar(*body);
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Each poll jumps to the maximum of that moment, so a range that changes while new
                // cards come in does not leave the view short of the end.
                bar->setValue(bar->maximum());
                return body->cards().last()->objectName() == u"thread-title-card-5399"_s &&
                       bar->value() == bar->maximum();
            },
            kTryHangGuardMs));
        // The count stays low at the far end too, so cards that scrolled out of view do not pile
        // up.
        QVERIFY(body->cards().size() < 30);
        QVERIFY(body->cards().last()->isVisible());
        QVERIFY(body->findChild<QWidget*>(u"thread-list-pagination-bottom"_s)->isVisible());
    }

    void scrollOffsetRestoredPerBoard()
    {
        addThreads(20, 100);
        // Zone 253 puts this batch on the theater board, leaving each board with 20 rows and a
        // first card of its own.
        addThreads(20, 300, 253);
        auto model = loadedModel();
        auto body = shownBody(*model);
        QScrollBar* bar = scrollBar(*body);
        QVERIFY(scrollTo(*body, *model, 600));

        model->setBoard(ThreadListBoard::theater);
        // The theater board has no saved offset yet and opens at the top, and the switch must not
        // overwrite the 600 saved for the main board.
        QTRY_COMPARE(bar->value(), 0);
        QCOMPARE(model->boardScrollOffset(ThreadListBoard::main), 600.0);
        QTRY_VERIFY(!model->isLoading());
        QCOMPARE(body->cards().first()->objectName(), u"thread-title-card-300"_s);
        QVERIFY(scrollTo(*body, *model, 300));

        model->setBoard(ThreadListBoard::main);
        QTRY_COMPARE(bar->value(), 600);
        QTRY_VERIFY(!model->isLoading());
        // Checked again once the load has ended, because replacing the rows must not move the
        // restored position.
        QCOMPARE(bar->value(), 600);
        QCOMPARE(model->boardScrollOffset(ThreadListBoard::theater), 300.0);

        // Clamped to what can be scrolled at that moment.
        model->setBoard(ThreadListBoard::theater);
        QTRY_VERIFY(!model->isLoading());
        // Stored while the theater board is on show, since scrolling the body saves its position
        // under the current board and could replace the value.
        model->saveBoardScrollOffset(ThreadListBoard::main, 1e6);
        model->setBoard(ThreadListBoard::main);
        QTRY_COMPARE(bar->value(), bar->maximum());
        QTRY_VERIFY(!model->isLoading());
    }

    void newBodyRestoresTheBoardOffset()
    {
        addThreads(20, 100);
        auto model = loadedModel();
        // Saved before any body exists, so the new body can only take it from the model. The bar
        // holds whole numbers, and 420.4 becomes 420.
        model->saveBoardScrollOffset(ThreadListBoard::main, 420.4);
        auto body = shownBody(*model);
        QTRY_COMPARE(scrollBar(*body)->value(), 420);
    }

    void sameRowsKeepTheirCards()
    {
        addThreads(2, 100);
        // The low numbers rank this row below the two from addThreads(), which carry 100000 and
        // 99999, so its card comes last.
        m_state->threads.append({fakeThreadListRow(900, u"[剧透]结局"_s), 1, 1, false});
        auto model = loadedModel();
        auto body = shownBody(*model);
        const QList<SingleThreadTitleCard*> before = body->cards();
        QCOMPARE(before.size(), 3);
        ThreadTitleBlurMask* mask = before.last()->titleMask();
        QVERIFY(mask->isCovered());
        mask->reveal();

        QVERIFY(tryRunTask(model->refresh()));
        // Compares pointers, so the refresh must keep the very same card objects. Only then is the
        // mask pointer still valid, and the revealed title stays revealed.
        QCOMPARE(body->cards(), before);
        QVERIFY(!mask->isCovered());
    }

    void cardTapOpensOnlyOpenableThreads()
    {
        m_state->threads.append({fakeThreadListRow(42, u"可以打开"_s), 2, 2, false});
        // A negative tid still gets a card, with a double hyphen in its name, but tapping it must
        // not ask to open a thread.
        m_state->threads.append({fakeThreadListRow(-5, u"编号不对"_s), 1, 1, false});
        auto model = loadedModel();
        AppRouterHarness app;
        auto body = shownBody(*model, app.router->rootView());
        QCOMPARE(cardNames(*body),
                 (QStringList{u"thread-title-card-42"_s, u"thread-title-card--5"_s}));
        QSignalSpy opened(body.get(), &TitleListPageBody::openThreadRequested);

        QTest::mouseClick(body->cards().at(1), Qt::LeftButton);
        // Lets queued events run first, so a signal sent a little later would still be counted.
        QCoreApplication::processEvents();
        QCOMPARE(opened.count(), 0);

        QTest::mouseClick(body->cards().at(0), Qt::LeftButton);
        // A count of exactly one also rules out a late signal from the first tap.
        QTRY_COMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), u"42"_s);
        // The body is a child of the router's root view, so it is deleted while that view still
        // exists.
        body.reset();
    }
};

QTEST_MAIN(TestTitleListPageBody)
#include "test_title_list_page_body.moc"
