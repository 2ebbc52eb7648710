/*
 * Runs the message feeds and conversations of the demo forum against a local fake server, reading
 * them through services and view models. Setup starts the server, signs in and registers the
 * messages, keeping the shared state that the routes answer from. Each test then loads pages until
 * its view model reports the end and compares totals. The conversation test takes its expected
 * message counts from that shared state, so they follow the demo data.
 */
#include "demo_messages.h"
#include "services/mention/mention_light_service.h"
#include "services/mention/mention_reply_service.h"
#include "services/private_message/private_message_detail_service.h"
#include "services/private_message/private_message_list_service.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"
#include "viewModels/message/mention_light_view_model.h"
#include "viewModels/message/mention_reply_view_model.h"
#include "viewModels/message/private_message_detail_view_model.h"
#include "viewModels/message/private_message_list_view_model.h"

#include <QSet>
#include <QTest>

// Every answer of the demo forum's messages reads without a failure, page by page, through the
// program's own services and view models.
class TestDemoMessages final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<SignedInForum> m_signedIn;
    std::shared_ptr<FakeMessageState> m_state;

    // Feed items must point at one of these four threads; a demo message that links to another tid
    // fails the feed test until its tid is added here.
    static bool landsOnDemoThread(qint64 tid)
    {
        static const QSet<qint64> demoTids{62810001, 62810007, 91000250, 91003000};
        return demoTids.contains(tid);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_forum.start());
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        m_state = registerDemoMessages(m_forum.server(), m_forum.endpoints().forumDomain);
    }

    void cleanupTestCase()
    {
        FakeForumFixture::endRequests(m_forum.client());
        m_forum.reset();
        m_signedIn.reset();
    }

    void feeds()
    {
        MentionReplyService replyService(m_forum.client());
        MentionReplyViewModel replies(replyService);
        runTask(replies.init());
        // The view model decides when to stop, so the counts below check the paging too: three
        // loads must bring 12 new and 33 old replies, 45 in all.
        while (replies.hasNextPage()) {
            runTask(replies.loadMore());
        }
        QCOMPARE(replies.loadCount(), 3);
        QCOMPARE(replies.newList().size(), qsizetype(12));
        QCOMPARE(replies.oldList().size(), qsizetype(33));
        for (const auto* list : {&replies.newList(), &replies.oldList()}) {
            for (const MentionReply& item : *list) {
                QVERIFY(landsOnDemoThread(item.tid));
            }
        }

        MentionLightService lightService(m_forum.client());
        MentionLightViewModel lights(lightService);
        runTask(lights.init());
        while (lights.hasNextPage()) {
            runTask(lights.loadMore());
        }
        QCOMPARE(lights.loadCount(), 2);
        QCOMPARE(lights.newList().size() + lights.oldList().size(), qsizetype(30));
        QSet<qsizetype> operatorCounts;
        for (const auto* list : {&lights.newList(), &lights.oldList()}) {
            for (const MentionLight& item : *list) {
                QVERIFY(landsOnDemoThread(item.post.tid));
                // Strictly greater, so an item that names no operator still needs a lightNum of at
                // least 1, and one that names four needs at least 5.
                QVERIFY(item.lightNum > item.operators.size());
                operatorCounts.insert(item.operators.size());
            }
        }
        // The set holds each distinct size once, so this demands that all four sizes occur and
        // that no other does; an item with three operators would fail it.
        QCOMPARE(operatorCounts, (QSet<qsizetype>{0, 1, 2, 4}));
    }

    void conversations()
    {
        PrivateMessageListService listService(m_forum.client());
        PrivateMessageListViewModel list(listService);
        runTask(list.init());
        while (!list.hasReachedEnd()) {
            runTask(list.loadMore());
            // Leaves the test at the first failed page; otherwise a list that never reaches its
            // end would keep this loop running.
            QVERIFY(!list.errorMessage());
        }
        QCOMPARE(list.loadVersion(), 3);
        QCOMPARE(list.messageList()->dataList.size(), qsizetype(25));

        PrivateMessageDetailService detailService(m_forum.client());
        int failedPages = 0;
        for (const PrivateMessagePeek& peek : list.messageList()->dataList) {
            PrivateMessageDetailViewModel conversation(detailService, nullptr, nullptr, nullptr,
                                                       peek.puid);
            runTask(conversation.init());
            while (!conversation.hasReachedEnd()) {
                // One conversation's second page fails once, so its states can be seen; asking
                // again reads it.
                try {
                    runTask(conversation.loadMore());
                } catch (const std::exception&) {
                    // A failure in any other conversation ends the test here instead of being
                    // retried without end. For the expected one the loop simply asks again, as a
                    // failed load does not mark the end.
                    QCOMPARE(peek.puid, demoFailingConversationPuid);
                    ++failedPages;
                }
            }
            // Compared after the retry, so a page lost or added twice by the failure would show as
            // a wrong count.
            QCOMPARE(conversation.detail()->pmDetailList.size(),
                     m_state->conversation(peek.puid)->messages.size());
        }
        QCOMPARE(m_state->conversation(demoLongConversationPuid)->messages.size(), qsizetype(1000));
        QCOMPARE(failedPages, 1);
    }
};

QTEST_GUILESS_MAIN(TestDemoMessages)
#include "test_demo_messages.moc"
