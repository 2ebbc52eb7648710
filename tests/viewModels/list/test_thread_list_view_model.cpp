#include "models/strict_json_reading.h"
#include "network/app_http_client.h"
#include "network/http_response.h"
#include "services/thread/thread_edit_notices.h"
#include "services/thread/thread_list_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_thread_list_routes.h"
#include "support/task_runner.h"
#include "utils/app_context.h"
#include "viewModels/list/thread_list_view_model.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <coroutine>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

SingleThreadTitle row(qint64 tid, std::optional<qint64> zoneId = std::nullopt)
{
    SingleThreadTitle title;
    title.tid = tid;
    title.title = u"帖子 %1"_s.arg(tid);
    title.zoneId = zoneId;
    return title;
}

// A list service whose answers the test gives. In automatic mode every call answers at once:
// a page has one main row (tid page*1000 + tab*10 + 1) and one theater row (+2), and a further
// page up to page 3; the pinned list is the row 1. Otherwise calls wait until answered.
class ScriptedThreadListService final : public ThreadListService {
public:
    struct Call {
        bool pinned = false;
        QUrl url;
        bool answered = false;
        NormalThreadList page;
        QList<SingleThreadTitle> pinnedRows;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
    };

    struct Wait {
        Call* call;
        bool await_ready() const noexcept { return call->answered; }
        void await_suspend(std::coroutine_handle<> handle) { call->waiter = handle; }
        void await_resume() const noexcept {}
    };

    explicit ScriptedThreadListService(AppHttpClient& client)
        : ThreadListService(client)
    {}

    bool automatic = true;
    QList<std::shared_ptr<Call>> calls;

    QCoro::Task<NormalThreadList> getNormalThreads(QUrl url) override
    {
        auto call = std::make_shared<Call>();
        call->url = url;
        if (automatic) {
            call->page = autoPage(url);
            call->answered = true;
        }
        calls.append(call);
        Wait wait{call.get()};
        co_await wait;
        if (call->error) {
            std::rethrow_exception(call->error);
        }
        co_return call->page;
    }

    QCoro::Task<QList<SingleThreadTitle>> getPinnedThreads() override
    {
        auto call = std::make_shared<Call>();
        call->pinned = true;
        if (automatic) {
            call->pinnedRows = autoPinned();
            call->answered = true;
        }
        calls.append(call);
        Wait wait{call.get()};
        co_await wait;
        if (call->error) {
            std::rethrow_exception(call->error);
        }
        co_return call->pinnedRows;
    }

    static NormalThreadList autoPage(const QUrl& url)
    {
        const QUrlQuery query(url);
        const int page =
            query.hasQueryItem(u"page"_s) ? query.queryItemValue(u"page"_s).toInt() : 1;
        const int tab = query.queryItemValue(u"tab_type"_s).toInt();
        const qint64 base = page * 1000 + tab * 10;
        return NormalThreadList{page < 3, {row(base + 1), row(base + 2, 253)}};
    }

    static QList<SingleThreadTitle> autoPinned()
    {
        SingleThreadTitle pinned = row(1);
        pinned.isPinned = true;
        return {pinned};
    }

    // The queries of the list requests, in order.
    QStringList listQueries() const
    {
        QStringList queries;
        for (const auto& call : calls) {
            if (!call->pinned) {
                queries.append(call->url.query());
            }
        }
        return queries;
    }

    qsizetype pinnedCount() const
    {
        return std::count_if(calls.cbegin(), calls.cend(), [](const auto& c) { return c->pinned; });
    }

    // Answers a waiting call; its caller goes on at once.
    void answer(qsizetype index, std::exception_ptr error = nullptr)
    {
        Call& call = *calls.at(index);
        QVERIFY(!call.answered);
        call.answered = true;
        call.error = error;
        if (call.pinned) {
            call.pinnedRows = autoPinned();
        } else {
            call.page = autoPage(call.url);
        }
        if (call.waiter) {
            std::exchange(call.waiter, {}).resume();
        }
    }
};

std::exception_ptr failure()
{
    return std::make_exception_ptr(std::runtime_error("failed to load thread list."));
}

QList<qint64> tids(const QList<SingleThreadTitle>& rows)
{
    QList<qint64> list;
    for (const SingleThreadTitle& r : rows) {
        list.append(r.tid);
    }
    return list;
}

ThreadListBoard boardNamed(const QString& name)
{
    if (name == u"theater"_s) {
        return ThreadListBoard::theater;
    }
    return name == u"essence"_s ? ThreadListBoard::essence : ThreadListBoard::main;
}

} // namespace

class TestThreadListViewModel final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<ScriptedThreadListService> m_service;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_forum.reset();
        m_service = std::make_unique<ScriptedThreadListService>(m_forum.client());
    }

    void startingState()
    {
        ThreadListViewModel model(*m_service);
        QCOMPARE(model.board(), ThreadListBoard::main);
        QCOMPARE(model.currentSortType(), SortType::newestReply);
        QCOMPARE(model.currentBoardPaginationCurrentPage(), 1);
        QVERIFY(model.threads().isEmpty());
        QVERIFY(!model.isLoading());
        QVERIFY(!model.hasNextPage());
        QVERIFY(m_service->calls.isEmpty());
        QCOMPARE(model.generateURL().query(), u"topic_id=788&tab_type=2"_s);
        model.setBoard(ThreadListBoard::essence);
        QCOMPARE(model.currentSortType(), SortType::essences);
    }

    void sequences_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("queries");
        QTest::addColumn<int>("pinnedRequests");
        QTest::addColumn<QString>("board");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("tabType");
        QTest::addColumn<QList<qint64>>("rows");
        QTest::addColumn<int>("notifications");

        const QString main = u"topic_id=788&tab_type=2"_s;
        const QString theater = u"topic_id=788&tab_type=2&zoneId=253"_s;

        QTest::newRow("first load") << QStringList{} << QStringList{main} << 1 << "main" << 1 << 2
                                    << QList<qint64>{1, 1021} << 0;
        QTest::newRow("theater and back resumes main's page")
            << QStringList{u"page:2"_s, u"board:theater"_s, u"board:main"_s}
            << QStringList{main, main + u"&page=2"_s, theater, main + u"&page=2"_s} << 4 << "main"
            << 2 << 2 << QList<qint64>{1, 2021} << 6;
        QTest::newRow("theater keeps its rows")
            << QStringList{u"board:theater"_s} << QStringList{main, theater} << 2 << "theater" << 1
            << 2 << QList<qint64>{1, 1022} << 2;
        QTest::newRow("essence: no pinned, sort ignored")
            << QStringList{u"board:essence"_s, u"sort:1"_s}
            << QStringList{main, u"topic_id=788&tab_type=3"_s} << 1 << "essence" << 1 << 3
            << QList<qint64>{1031, 1032} << 2;
        QTest::newRow("sort on theater page 4 goes to page 1")
            << QStringList{u"board:theater"_s, u"page:4"_s, u"sort:1"_s}
            << QStringList{main, theater, theater + u"&page=4"_s,
                           u"topic_id=788&tab_type=1&zoneId=253"_s}
            << 4 << "theater" << 1 << 1 << QList<qint64>{1, 1012} << 6;
        QTest::newRow("main keeps its sort after theater's changes")
            << QStringList{u"board:theater"_s, u"sort:1"_s, u"board:main"_s}
            << QStringList{main, theater, u"topic_id=788&tab_type=1&zoneId=253"_s, main} << 4
            << "main" << 1 << 2 << QList<qint64>{1, 1021} << 6;
        QTest::newRow("same sort does nothing")
            << QStringList{u"sort:2"_s} << QStringList{main} << 1 << "main" << 1 << 2
            << QList<qint64>{1, 1021} << 0;
        QTest::newRow("essences is no sort of a zone")
            << QStringList{u"sort:3"_s} << QStringList{main} << 1 << "main" << 1 << 2
            << QList<qint64>{1, 1021} << 0;
        QTest::newRow("page 0 on page 1") << QStringList{u"page:0"_s} << QStringList{main} << 1
                                          << "main" << 1 << 2 << QList<qint64>{1, 1021} << 0;
        QTest::newRow("same board does nothing")
            << QStringList{u"board:main"_s} << QStringList{main} << 1 << "main" << 1 << 2
            << QList<qint64>{1, 1021} << 0;
        QTest::newRow("previous on page 1") << QStringList{u"prev"_s} << QStringList{main} << 1
                                            << "main" << 1 << 2 << QList<qint64>{1, 1021} << 0;
        QTest::newRow("next and previous")
            << QStringList{u"next"_s, u"prev"_s} << QStringList{main, main + u"&page=2"_s, main}
            << 3 << "main" << 1 << 2 << QList<qint64>{1, 1021} << 4;
        QTest::newRow("next without a further page")
            << QStringList{u"page:3"_s, u"next"_s} << QStringList{main, main + u"&page=3"_s} << 2
            << "main" << 3 << 2 << QList<qint64>{1, 3021} << 2;
        QTest::newRow("refresh") << QStringList{u"refresh"_s} << QStringList{main, main} << 2
                                 << "main" << 1 << 2 << QList<qint64>{1, 1021} << 2;
    }
    void sequences()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, queries);
        QFETCH(int, pinnedRequests);
        QFETCH(QString, board);
        QFETCH(int, page);
        QFETCH(int, tabType);
        QFETCH(QList<qint64>, rows);
        QFETCH(int, notifications);

        auto model = ThreadListViewModel::defaultList(*m_service);
        QSignalSpy changes(model.get(), &ChangeNotifier::changed);
        for (const QString& step : steps) {
            const QString arg = step.section(u':', 1);
            if (step.startsWith(u"board:"_s)) {
                model->setBoard(boardNamed(arg));
            } else if (step.startsWith(u"sort:"_s)) {
                const int tab = arg.toInt();
                model->setSortType(tab == 1   ? SortType::newestPublish
                                   : tab == 2 ? SortType::newestReply
                                              : SortType::essences);
            } else if (step.startsWith(u"page:"_s)) {
                runTask(model->toPage(arg.toInt()));
            } else if (step == u"next"_s) {
                runTask(model->toNextPage());
            } else if (step == u"prev"_s) {
                runTask(model->toPrevPage());
            } else if (step == u"refresh"_s) {
                runTask(model->refresh());
            }
        }
        QCOMPARE(m_service->listQueries(), queries);
        QCOMPARE(m_service->pinnedCount(), pinnedRequests);
        QCOMPARE(model->board(), boardNamed(board));
        QCOMPARE(model->currentBoardPaginationCurrentPage(), page);
        QCOMPARE(sortTypeTabType(model->currentSortType()), tabType);
        QCOMPARE(tids(model->threads()), rows);
        QCOMPARE(changes.size(), notifications);
        QVERIFY(!model->isLoading());
    }

    void scrollOffsetsPerBoard()
    {
        ThreadListViewModel model(*m_service);
        QSignalSpy changes(&model, &ChangeNotifier::changed);
        model.saveBoardScrollOffset(ThreadListBoard::main, 320.5);
        model.saveBoardScrollOffset(ThreadListBoard::theater, -12.5);
        model.setBoard(ThreadListBoard::theater);
        QCOMPARE(model.boardScrollOffset(ThreadListBoard::main), 320.5);
        QCOMPARE(model.boardScrollOffset(ThreadListBoard::theater), 0.0);
        QCOMPARE(model.boardScrollOffset(ThreadListBoard::essence), 0.0);
        QCOMPARE(changes.size(), 2); // only the refresh of the board change
    }

    void rowsStayWhileLoadingAndPagingWaits()
    {
        auto model = ThreadListViewModel::defaultList(*m_service);
        m_service->automatic = false;
        QSignalSpy changes(model.get(), &ChangeNotifier::changed);

        QCoro::Task<> paging = model->toPage(2);
        QVERIFY(model->isLoading());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(tids(model->threads()), (QList<qint64>{1, 1021}));
        QCOMPARE(model->currentBoardPaginationCurrentPage(), 2);

        const qsizetype before = m_service->calls.size();
        runTask(model->toPage(3)); // refused while loading
        QCOMPARE(m_service->calls.size(), before);

        m_service->answer(before - 1); // pinned
        QVERIFY(!paging.isReady());
        m_service->answer(before); // list page 2
        QVERIFY(paging.isReady());
        runTask(std::move(paging));
        QVERIFY(!model->isLoading());
        QCOMPARE(tids(model->threads()), (QList<qint64>{1, 2021}));
        QCOMPARE(changes.size(), 2);
    }

    void newestOverlappingLoadWins_data()
    {
        QTest::addColumn<QString>("second"); // what overtakes the main board's load
        QTest::addColumn<bool>("olderFails");
        QTest::addColumn<QList<qint64>>("rows");
        QTest::newRow("board switch, older answers last")
            << "board" << false << QList<qint64>{1, 1022};
        QTest::newRow("board switch, older fails last")
            << "board" << true << QList<qint64>{1, 1022};
    }
    void newestOverlappingLoadWins()
    {
        QFETCH(QString, second);
        QFETCH(bool, olderFails);
        QFETCH(QList<qint64>, rows);
        m_service->automatic = false;
        auto model = ThreadListViewModel::defaultList(*m_service);
        QSignalSpy changes(model.get(), &ChangeNotifier::changed);
        m_service->answer(0); // the first load's pinned rows; its list request is sent
        QCOMPARE(m_service->calls.size(), 2);

        model->setBoard(ThreadListBoard::theater);
        QCOMPARE(changes.size(), 1);
        m_service->answer(2); // the newer load's pinned rows
        m_service->answer(3); // the newer load's list
        QVERIFY(!model->isLoading());
        QCOMPARE(tids(model->threads()), rows);
        QCOMPARE(changes.size(), 2);

        // The older load ends last and changes nothing.
        m_service->answer(1, olderFails ? failure() : nullptr);
        QVERIFY(!model->isLoading());
        QCOMPARE(tids(model->threads()), rows);
        QCOMPARE(changes.size(), 2);
    }

    // Wheeling past the top, F5 and the retry button may all ask while a load runs: they send
    // nothing, wait for that load and do not hear of its failure, which goes to its own caller.
    void refreshWhileALoadRunsWaitsForIt_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("load succeeds") << false;
        QTest::newRow("load fails") << true;
    }
    void refreshWhileALoadRunsWaitsForIt()
    {
        QFETCH(bool, fails);
        auto model = ThreadListViewModel::defaultList(*m_service);
        m_service->automatic = false;
        const qsizetype before = m_service->calls.size();
        QSignalSpy changes(model.get(), &ChangeNotifier::changed);
        QCoro::Task<> first = model->toNextPage();
        std::vector<QCoro::Task<>> repeats;
        for (int i = 0; i < 15; ++i) {
            repeats.push_back(model->refresh());
        }
        QCOMPARE(m_service->calls.size(), before + 1); // the next page's pinned rows only
        QCOMPARE(changes.size(), 1);

        m_service->answer(before);
        m_service->answer(before + 1, fails ? failure() : nullptr);
        QCOMPARE(m_service->calls.size(), before + 2);
        QVERIFY(first.isReady());
        for (QCoro::Task<>& repeat : repeats) {
            QVERIFY(repeat.isReady());
            runTask(std::move(repeat)); // never throws
        }
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(std::move(first)));
        }
        QCOMPARE(changes.size(), 2);

        // Once it has ended, a refresh loads again.
        QCoro::Task<> again = model->refresh();
        QCOMPARE(m_service->calls.size(), before + 3);
        m_service->answer(before + 2);
        m_service->answer(before + 3);
        runTask(std::move(again));
    }

    void loadFailureText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("status")
            << u"status"_s << u"帖子列表加载失败：服务器返回了错误（HTTP 503），请稍后重试。"_s;
        QTest::newRow("network") << u"network"_s
                                 << u"帖子列表加载失败：网络连接失败，请检查网络后重试。"_s;
        QTest::newRow("format") << u"format"_s << u"帖子列表加载失败：服务器返回的数据无法识别。"_s;
        QTest::newRow("other") << u"other"_s << u"帖子列表加载失败：未知错误。"_s;
    }
    void loadFailureText()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        std::exception_ptr error;
        if (kind == u"status"_s) {
            error = std::make_exception_ptr(ThreadListHttpException(503, "failed"));
        } else if (kind == u"network"_s) {
            error = std::make_exception_ptr(HttpTransportException(u"Connection refused"_s));
        } else if (kind == u"format"_s) {
            error = std::make_exception_ptr(JsonFormatException("\"threads\" is not a list"));
        } else {
            error = failure();
        }
        QCOMPARE(ThreadListViewModel::loadFailureText(error), expected);
    }

    void olderLoadEndingFirstLeavesBusy()
    {
        m_service->automatic = false;
        auto model = ThreadListViewModel::defaultList(*m_service);
        m_service->answer(0);
        model->setBoard(ThreadListBoard::essence); // no pinned request
        QCOMPARE(m_service->calls.size(), 3);
        m_service->answer(1); // the main board's list
        QVERIFY(model->isLoading());
        QVERIFY(model->threads().isEmpty());
        m_service->answer(2);
        QVERIFY(!model->isLoading());
        QCOMPARE(tids(model->threads()), (QList<qint64>{1031, 1032}));
    }

    void failedFirstLoadIsLoggedOnce()
    {
        m_service->automatic = false;
        auto model = ThreadListViewModel::defaultList(*m_service);
        QSignalSpy changes(model.get(), &ChangeNotifier::changed);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^Failed to load the thread list: .*"_s));
        m_service->answer(0, failure());
        QVERIFY(!model->isLoading());
        QVERIFY(model->threads().isEmpty());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(m_service->calls.size(), 1); // no list request after the pinned one failed
    }

    void failedPageChangeGoesBackToShownPage_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("shownPage");
        QTest::newRow("next") << "next" << 1;
        QTest::newRow("to page 5") << "page" << 1;
        QTest::newRow("previous from page 2") << "prev" << 2;
    }
    void failedPageChangeGoesBackToShownPage()
    {
        QFETCH(QString, operation);
        QFETCH(int, shownPage);
        auto model = ThreadListViewModel::defaultList(*m_service);
        if (shownPage == 2) {
            runTask(model->toPage(2));
        }
        const QList<qint64> shownRows = tids(model->threads());
        m_service->automatic = false;
        QSignalSpy changes(model.get(), &ChangeNotifier::changed);

        QCoro::Task<> paging = operation == u"next"_s   ? model->toNextPage()
                               : operation == u"prev"_s ? model->toPrevPage()
                                                        : model->toPage(5);
        QVERIFY(model->currentBoardPaginationCurrentPage() != shownPage);
        const qsizetype pinned = m_service->calls.size() - 1;
        m_service->answer(pinned);
        m_service->answer(pinned + 1, failure());
        QVERIFY(paging.isReady());
        // The caller gets the error, once; nothing is logged here.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(std::move(paging)));
        QCOMPARE(model->currentBoardPaginationCurrentPage(), shownPage);
        QCOMPARE(tids(model->threads()), shownRows);
        QVERIFY(model->hasNextPage());
        QVERIFY(!model->isLoading());
        QCOMPARE(changes.size(), 2);
    }

    void lateAnswerAfterDisposeIsDropped()
    {
        m_service->automatic = false;
        auto model = ThreadListViewModel::defaultList(*m_service);
        QSignalSpy changes(model.get(), &ChangeNotifier::changed);
        model->dispose();
        m_service->answer(0);
        QCOMPARE(m_service->calls.size(), 1); // the list is not asked for any more
        QVERIFY(model->threads().isEmpty());
        QCOMPARE(changes.size(), 0);
        model.reset();
    }

    void answerAfterDestructionIsDropped()
    {
        m_service->automatic = false;
        auto model = ThreadListViewModel::defaultList(*m_service);
        model.reset();
        m_service->answer(0);
        QCOMPARE(m_service->calls.size(), 1);
    }

    void zoneFilter()
    {
        const QList<SingleThreadTitle> rows{row(1), row(2, 253), row(3, 12), row(4, 0)};
        QCOMPARE(tids(ThreadListViewModel::filterByZone(ThreadListBoard::main, rows)),
                 (QList<qint64>{1, 3, 4}));
        QCOMPARE(tids(ThreadListViewModel::filterByZone(ThreadListBoard::theater, rows)),
                 (QList<qint64>{2}));
        QCOMPARE(tids(ThreadListViewModel::filterByZone(ThreadListBoard::essence, rows)),
                 (QList<qint64>{1, 2, 3, 4}));
    }

    // A saved edit renames the thread's rows (pinned and ordinary) in place, without a load;
    // an edit of a thread the list does not show changes nothing.
    void aSavedEditRenamesTheThreadsRows()
    {
        AppContext context;
        ThreadEditNotices notices;
        context.provideValue<ThreadListService>(m_service.get(), u"ThreadListService"_s);
        context.provideValue<ThreadEditNotices>(&notices, u"ThreadEditNotices"_s);
        auto model = ThreadListViewModel::defaultList(context);
        QTRY_VERIFY(!model->isLoading());
        QCOMPARE(tids(model->threads()), (QList<qint64>{1, 1021}));
        const qsizetype calls = m_service->calls.size();
        QSignalSpy changes(model.get(), &ChangeNotifier::changed);

        notices.announce(u"77"_s, u"别的帖子"_s);
        QCOMPARE(changes.size(), 0);

        notices.announce(u"1021"_s, u"[剧透]改过的标题"_s);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(model->threads().at(1).title, u"[剧透]改过的标题"_s);
        QCOMPARE(model->threads().at(0).title, u"帖子 1"_s);
        QCOMPARE(m_service->calls.size(), calls);
    }

    void loadsFromTheForum()
    {
        auto state =
            registerFakeThreadListRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        state->threads.append({fakeThreadListRow(11, u"主版帖"_s), 1, 1, true});
        state->threads.append({fakeThreadListRow(12, u"剧场帖"_s, u"乙"_s, 253), 2, 2, false});
        state->pinned = {fakeThreadListRow(10, u"版规"_s)};
        ThreadListService service(m_forum.client());

        auto model = ThreadListViewModel::defaultList(service);
        QVERIFY(model->isLoading());
        QTRY_VERIFY(!model->isLoading());
        QCOMPARE(tids(model->threads()), (QList<qint64>{10, 11}));
        QVERIFY(model->threads().at(0).pinned());

        m_forum.server().clearRequests();
        model->setBoard(ThreadListBoard::essence);
        QTRY_VERIFY(!model->isLoading());
        QCOMPARE(tids(model->threads()), (QList<qint64>{11}));
        QCOMPARE(m_forum.server().requests().size(), 1);
        QCOMPARE(m_forum.server().requests().at(0).rawQuery, QByteArray("topic_id=788&tab_type=3"));
    }
};

QTEST_GUILESS_MAIN(TestThreadListViewModel)
#include "test_thread_list_view_model.moc"
