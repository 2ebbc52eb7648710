#include "services/private_message/private_message_list_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_message_routes.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"
#include "viewModels/message/private_message_list_view_model.h"

#include <QTest>

namespace {

const QString kListPath = QStringLiteral("/pcmapi/pc/space/v1/pm/getPmList");

FakeMessageState::Conversation conversation(qint64 sid, const QString& preview, qint64 time,
                                            qint64 unread = 0)
{
    FakeMessageState::Conversation c;
    c.sid = sid;
    c.puid = 2000 + sid;
    c.nickName = QStringLiteral("用户") + QString::number(sid);
    c.emptyPreview = preview;
    c.emptyTime = time;
    c.unread = unread;
    return c;
}

// A list answer with `count` conversations numbered from `firstSid` and the page block given.
FakeHttpResponse listAnswer(int count, qint64 firstSid, qint64 pageNum, qint64 isEnd,
                            qint64 nextPage, const QString& preview = QStringLiteral("预览"))
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        list.push_back(Json{{"sid", firstSid + i},
                            {"puid", 2000 + firstSid + i},
                            {"content", json::toStd(preview)},
                            {"isSystem", 0},
                            {"isBlock", 0},
                            {"unread", 0},
                            {"lastTime", 1765000000},
                            {"nickName", "用户"},
                            {"headerPic", ""}});
    }
    const Json page{{"pageNum", pageNum}, {"pageSize", 10},       {"total", 99},
                    {"isEnd", isEnd},     {"nextPage", nextPage}, {"totalPage", 10}};
    return FakeHttpResponse::json(Json{{"data", {{"page", page}, {"dataList", list}}}});
}

QList<qint64> sids(const PrivateMessageListViewModel& model)
{
    QList<qint64> out;
    for (const PrivateMessagePeek& peek : model.messageList()->dataList) {
        out.append(peek.sid);
    }
    return out;
}

} // namespace

class TestPrivateMessageListViewModel final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<SignedInForum> m_signedIn;
    std::shared_ptr<FakeMessageState> m_state;
    std::unique_ptr<PrivateMessageListService> m_service;

    Json lastBody() const { return json::parse(m_forum.server().lastRequest({}, kListPath)->body); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        m_state = registerFakeMessageRoutes(m_forum.server(), m_forum.endpoints());
        for (qint64 sid = 1; sid <= 12; ++sid) {
            m_state->conversations.append(conversation(
                sid, QStringLiteral("第") + QString::number(sid) + QStringLiteral("条"),
                1765000000 - sid, sid % 3 == 0 ? 1 : 0));
        }
        m_service = std::make_unique<PrivateMessageListService>(m_forum.client());
    }

    void cleanup()
    {
        FakeForumFixture::endRequests(m_forum.client());
        m_forum.reset();
        m_service.reset();
        m_signedIn.reset();
    }

    // The end and the next page follow the page block and the number of conversations.
    void paging_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("isEnd");
        QTest::addColumn<qint64>("nextPage");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<qint64>("expectedNext");
        QTest::newRow("10, not the end") << 10 << qint64(0) << qint64(2) << false << qint64(2);
        QTest::newRow("10, next page not above")
            << 10 << qint64(0) << qint64(1) << false << qint64(2);
        QTest::newRow("10, next page 0") << 10 << qint64(0) << qint64(0) << false << qint64(2);
        QTest::newRow("10, the server skips ahead")
            << 10 << qint64(0) << qint64(5) << false << qint64(5);
        QTest::newRow("9 end the list") << 9 << qint64(0) << qint64(2) << true << qint64(2);
        QTest::newRow("10 with isEnd") << 10 << qint64(1) << qint64(1) << true << qint64(2);
        QTest::newRow("none") << 0 << qint64(0) << qint64(2) << true << qint64(2);
    }

    void paging()
    {
        QFETCH(int, count);
        QFETCH(qint64, isEnd);
        QFETCH(qint64, nextPage);
        QFETCH(bool, ended);
        QFETCH(qint64, expectedNext);
        PrivateMessageListViewModel model(*m_service);
        m_state->failNext(FakeMessageState::listRoute, listAnswer(count, 1, 1, isEnd, nextPage));
        runTask(model.init());
        QCOMPARE(model.hasReachedEnd(), ended);
        QCOMPARE(model.nextPage(), expectedNext);
        QCOMPARE(model.loadVersion(), 1);
        if (!ended) {
            m_state->failNext(FakeMessageState::listRoute, listAnswer(3, 100, expectedNext, 1, 1));
            runTask(model.loadMore());
            QCOMPARE(lastBody()["page"]["pageNum"].get<qint64>(), expectedNext);
            QCOMPARE(model.messageList()->dataList.size(), qsizetype(count + 3));
        }
    }

    // A conversation that a later page repeats keeps its first place and content.
    void repeatedSidKeepsTheFirst()
    {
        PrivateMessageListViewModel model(*m_service);
        m_state->failNext(FakeMessageState::listRoute,
                          listAnswer(10, 1, 1, 0, 2, QStringLiteral("旧")));
        runTask(model.init());
        m_state->failNext(FakeMessageState::listRoute,
                          listAnswer(4, 9, 2, 1, 2, QStringLiteral("新")));
        runTask(model.loadMore());
        QCOMPARE(sids(model), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        QCOMPARE(model.messageList()->dataList.at(9).content, QStringLiteral("旧"));
        QCOMPARE(model.messageList()->dataList.at(10).content, QStringLiteral("新"));
        QCOMPARE(model.messageList()->page.pageNum, qint64(2));
    }

    // Against the fake forum's own pages, with the unread filter.
    void pagesAndFilter()
    {
        PrivateMessageListViewModel model(*m_service);
        runTask(model.init());
        QCOMPARE(sids(model).size(), qsizetype(10));
        QCOMPARE(lastBody()["unreadList"].get<qint64>(), qint64(0));
        runTask(model.loadMore());
        QCOMPARE(sids(model).size(), qsizetype(12));
        QVERIFY(model.hasReachedEnd());
        runTask(model.setUnreadOnly(true));
        QCOMPARE(lastBody()["unreadList"].get<qint64>(), qint64(1));
        QCOMPARE(lastBody()["page"]["pageNum"].get<qint64>(), qint64(1));
        QCOMPARE(sids(model), (QList<qint64>{3, 6, 9, 12}));
        QCOMPARE(model.loadVersion(), 3);
    }

    // Signing out while page 1 loads drops its answer.
    void clearStateDuringLoad()
    {
        PrivateMessageListViewModel model(*m_service);
        const auto gate = m_state->holdNext(FakeMessageState::listRoute);
        QCoro::Task<> loading = model.init();
        QTRY_VERIFY(m_forum.server().lastRequest({}, kListPath));
        QVERIFY(model.isLoading());
        model.clearState();
        QVERIFY(!model.isLoading());
        gate->release();
        runTask(std::move(loading));
        QVERIFY(!model.messageList());
        QCOMPARE(model.loadVersion(), 0);
        QCOMPARE(model.generation(), 1);
        QVERIFY(!model.isLoading());
    }

    // Failures become sentences; a failed further page keeps the list and is asked for again.
    void failures()
    {
        PrivateMessageListViewModel model(*m_service);
        m_state->failNext(FakeMessageState::listRoute, FakeHttpResponse::json("{}", 500));
        runTask(model.init());
        QCOMPARE(model.errorMessage(),
                 std::optional(QStringLiteral("消息列表加载失败，请稍后重试。")));
        QVERIFY(!model.messageList());
        QVERIFY(!model.isLoading());
        runTask(model.refresh());
        QVERIFY(!model.errorMessage());
        m_state->failNext(FakeMessageState::listRoute,
                          FakeHttpResponse::json(R"({"data":{"dataList":[]}})"));
        runTask(model.loadMore());
        QCOMPARE(model.errorMessage(), std::optional(QStringLiteral("加载更多失败，请稍后重试。")));
        QCOMPARE(sids(model).size(), qsizetype(10));
        QCOMPARE(model.nextPage(), qint64(2));
        runTask(model.loadMore());
        QCOMPARE(lastBody()["page"]["pageNum"].get<qint64>(), qint64(2));
        QCOMPARE(sids(model).size(), qsizetype(12));
        QVERIFY(!model.errorMessage());
    }

    void destroyedDuringLoad()
    {
        auto model = std::make_unique<PrivateMessageListViewModel>(*m_service);
        const auto gate = m_state->holdNext(FakeMessageState::listRoute);
        QCoro::Task<> loading = model->init();
        QTRY_VERIFY(m_forum.server().lastRequest({}, kListPath));
        model.reset();
        gate->release();
        runTask(std::move(loading));
    }
};

QTEST_GUILESS_MAIN(TestPrivateMessageListViewModel)
#include "test_private_message_list_view_model.moc"
