/*
 * Runs MentionReplyViewModel and its real service against a fake forum that serves a feed of three
 * pages. Tests call init() for the first page and loadMore() for the next ones, then compare the
 * collected ids, the load count, the cursor and the number of requests the server saw. Through the
 * shared m_state a test can hold or fail the next answer, which must be arranged before the load
 * it is meant for. Errors are expected to come out of the awaited task.
 */
#include "models/strict_json_reading.h"
#include "network/http_status_exception.h"
#include "services/mention/mention_reply_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_message_routes.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"
#include "viewModels/message/mention_reply_view_model.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kFeedPath = QStringLiteral("/pcmapi/pc/space/v1/getMentionedRemindList");

// The cursor is the one the page is asked for by, not the one of the page after it: the first page
// has none, and once it is loaded the model holds "p2".
FakeMessageState::FeedPage feedPage(const QString& cursor, QList<qint64> newIds,
                                    QList<qint64> oldIds)
{
    FakeMessageState::FeedPage page;
    page.cursor = cursor;
    for (const qint64 id : newIds) {
        page.newList.append(fakeMentionReplyItem(id, 880, 8800 + id, QStringLiteral("新")));
    }
    for (const qint64 id : oldIds) {
        page.hisList.append(fakeMentionReplyItem(id, 880, 8800 + id, QStringLiteral("旧")));
    }
    return page;
}

// Keeps the order of the items, so a comparison checks the sequence as well as the content.
QList<qint64> ids(const QList<MentionReply>& items)
{
    QList<qint64> out;
    for (const MentionReply& item : items) {
        out.append(item.id);
    }
    return out;
}

} // namespace

class TestMentionViewModel final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<SignedInForum> m_signedIn;
    std::shared_ptr<FakeMessageState> m_state;
    std::unique_ptr<MentionReplyService> m_service;

    // Counts held requests too, which lets a test see that a load is under way before its answer
    // comes.
    qsizetype feedRequests() const
    {
        return m_forum.server().findRequests(m_forum.endpoints().forumWebHost, kFeedPath).size();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        m_state = registerFakeMessageRoutes(m_forum.server(), m_forum.endpoints());
        // All pages together give the new ids 1, 2, 4 and the old ids 3, 5, 6, 7. The last page
        // has no new items on purpose.
        m_state->replyPages = {feedPage({}, {1, 2}, {3}), feedPage(QStringLiteral("p2"), {4}, {5}),
                               feedPage(QStringLiteral("p3"), {}, {6, 7})};
        m_service = std::make_unique<MentionReplyService>(m_forum.client());
    }

    void cleanup()
    {
        // Requests are ended while the service that started them still exists; the service and the
        // sign-in go after that.
        FakeForumFixture::endRequests(m_forum.client());
        m_forum.reset();
        m_service.reset();
        m_signedIn.reset();
    }

    // Pages are appended as they come; a page without new items still counts; the end of the
    // feed sends nothing more.
    void appendsPages()
    {
        MentionReplyViewModel model(*m_service);
        QSignalSpy changes(&model, &ChangeNotifier::changed);
        runTask(model.init());
        // A single load notifies exactly twice.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(ids(model.newList()), (QList<qint64>{1, 2}));
        QCOMPARE(model.pageStr(), std::optional(QStringLiteral("p2")));
        runTask(model.loadMore());
        runTask(model.loadMore());
        QCOMPARE(ids(model.newList()), (QList<qint64>{1, 2, 4}));
        QCOMPARE(ids(model.oldList()), (QList<qint64>{3, 5, 6, 7}));
        QCOMPARE(model.loadCount(), 3);
        QVERIFY(!model.hasNextPage());
        QCOMPARE(feedRequests(), qsizetype(3));
        // A fourth load finishes without a request, so the count stays at 3.
        runTask(model.loadMore());
        QCOMPARE(feedRequests(), qsizetype(3));
    }

    // A refresh while a further page loads does nothing; that page is appended when it comes.
    void initDuringLoadMoreDoesNothing()
    {
        MentionReplyViewModel model(*m_service);
        runTask(model.init());
        // Set after the first init(), otherwise it would hold the first page instead of the
        // second.
        const auto gate = m_state->holdNext(FakeMessageState::replyFeedRoute);
        // A QCoro task starts running when it is called, so the request goes out although nobody
        // awaits it yet. The task is kept to be finished after the gate opens.
        QCoro::Task<> more = model.loadMore();
        QTRY_COMPARE(feedRequests(), qsizetype(2));
        QVERIFY(model.isLoading());
        // Has to finish while the gate is still closed; if it waited for the held page, the test
        // would not get past this line.
        runTask(model.init());
        QCOMPARE(feedRequests(), qsizetype(2));
        gate->release();
        runTask(std::move(more));
        QVERIFY(!model.isLoading());
        QCOMPARE(ids(model.newList()), (QList<qint64>{1, 2, 4}));
        QCOMPARE(model.loadCount(), 2);
    }

    // A failed page keeps everything but the busy flag and passes its error on; the same page
    // is asked for again.
    void failedPageKeepsLists()
    {
        MentionReplyViewModel model(*m_service);
        runTask(model.init());
        m_state->failNext(FakeMessageState::replyFeedRoute, FakeHttpResponse::json("{}", 502));
        QVERIFY_THROWS_EXCEPTION(HttpStatusException, runTask(model.loadMore()));
        QVERIFY(!model.isLoading());
        QCOMPARE(ids(model.newList()), (QList<qint64>{1, 2}));
        QCOMPARE(model.loadCount(), 1);
        QCOMPARE(model.pageStr(), std::optional(QStringLiteral("p2")));
        // A malformed item fails the whole page the same way.
        QByteArray broken = json::dump(Json{{"data",
                                             {{"pageStr", "p3"},
                                              {"hasNextPage", true},
                                              {"newList", Json::array({Json::object()})}}}});
        m_state->failNext(FakeMessageState::replyFeedRoute, FakeHttpResponse::json(broken));
        QVERIFY_THROWS_EXCEPTION(JsonFormatException, runTask(model.loadMore()));
        QCOMPARE(model.loadCount(), 1);
        runTask(model.loadMore());
        QCOMPARE(ids(model.newList()), (QList<qint64>{1, 2, 4}));
        // After two failures the third attempt still asks with "p2", the cursor kept from the
        // first page.
        QCOMPARE(m_forum.server().lastRequest({}, kFeedPath)->queryValue(QStringLiteral("pageStr")),
                 QStringLiteral("p2"));
    }

    // A refresh after several pages starts the feed over from its first page.
    void initAfterSeveralPagesKeepsOnlyTheFirst()
    {
        MentionReplyViewModel model(*m_service);
        runTask(model.init());
        runTask(model.loadMore());
        runTask(model.init());
        QCOMPARE(ids(model.newList()), (QList<qint64>{1, 2}));
        QCOMPARE(ids(model.oldList()), (QList<qint64>{3}));
        // Counts finished loads, not the pages now held: init, loadMore and init again make 3,
        // while the lists contain one page.
        QCOMPARE(model.loadCount(), 3);
        QVERIFY(model.hasNextPage());
    }

    // An answer that arrives after the view model is gone touches nothing.
    void destroyedDuringLoad()
    {
        auto model = std::make_unique<MentionReplyViewModel>(*m_service);
        const auto gate = m_state->holdNext(FakeMessageState::replyFeedRoute);
        // The task is held apart from the model, so it can be resumed after the model is
        // destroyed.
        QCoro::Task<> loading = model->init();
        QTRY_COMPARE(feedRequests(), qsizetype(1));
        model.reset();
        gate->release();
        // Nothing is left to compare; that the task runs to its end without touching the destroyed
        // model is the check.
        runTask(std::move(loading));
    }
};

// The tests need an event loop for the network and the waits, but no GUI.
QTEST_GUILESS_MAIN(TestMentionViewModel)
#include "test_mention_view_model.moc"
