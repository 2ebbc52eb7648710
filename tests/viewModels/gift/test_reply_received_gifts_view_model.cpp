/*
 * Checks a view model for the paged list of gifts a reply has received. Each case starts from a
 * reset forum seeded with 27 gifts, so reload() brings a full page of 20 and loadMore() the
 * remaining 7. Signals and request counts show which page was asked for and applied, and a held
 * answer shows what happens when a reload overtakes an earlier load.
 */
#include "support/fake_answer_gate.h"
#include "support/gift_test_forum.h"
#include "support/task_runner.h"
#include "viewModels/gift/reply_received_gifts_view_model.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace giftTest;

class TestReplyReceivedGiftsViewModel final : public QObject {
    Q_OBJECT

private:
    GiftTestForum m_gifts;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_gifts.start()); }

    void init()
    {
        m_gifts.reset();
        m_gifts->state->addReceivedGifts(kTid, kPid, 27);
    }

    void cleanup() { m_gifts.clear(); }

    void unusableIds_data()
    {
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QString>("tid");
        QTest::addColumn<bool>("usable");
        QTest::newRow("digits") << kPid << kTid << true;
        QTest::newRow("pid with a slash") << u"6000/1"_s << kTid << false;
        QTest::newRow("blank pid") << QString() << kTid << false;
        // Leading digits are not enough: the whole id has to be numeric, for the tid as for the
        // pid.
        QTest::newRow("tid with a query") << kPid << u"600001?x=1"_s << false;
    }
    void unusableIds()
    {
        QFETCH(QString, pid);
        QFETCH(QString, tid);
        QFETCH(bool, usable);
        // No value means that both ids can be used; otherwise the text is what the reader sees.
        QCOMPARE(ReplyReceivedGiftsViewModel::unusableIdsText(pid, tid),
                 usable ? std::nullopt
                        : std::optional<QString>(u"参数异常，暂时无法加载收到的礼物。"_s));
    }

    void moreOnlyWhenDue()
    {
        ReplyReceivedGiftsViewModel model(m_gifts->context, kPid, kTid);
        // The model counts as initially loading from construction, before reload() has been
        // called.
        QVERIFY(model.isInitialLoading());
        // Nothing is due before the first page.
        runTask(model.loadMore());
        QCOMPARE(m_gifts->detailPageRequests(2), 0);

        QSignalSpy replaced(&model, &ReplyReceivedGiftsViewModel::itemsReplaced);
        QSignalSpy appended(&model, &ReplyReceivedGiftsViewModel::itemsAppended);
        runTask(model.reload());
        QCOMPARE(model.items().size(), 20);
        QCOMPARE(replaced.count(), 1);
        QVERIFY(model.hasNextPage());
        runTask(model.loadMore());
        QCOMPARE(model.items().size(), 27);
        QCOMPARE(appended.count(), 1);
        // The signal carries the index of the first new row: 20 rows were there, so the appended
        // ones are 20 to 26.
        QCOMPARE(appended.first().first().value<qsizetype>(), 20);
        QVERIFY(!model.hasNextPage());
        // The last page is there: nothing more is asked.
        runTask(model.loadMore());
        QCOMPARE(m_gifts->detailPageRequests(3), 0);
        QCOMPARE(model.lastPage(), 2);
    }

    void reloadDropsEarlierAnswers()
    {
        ReplyReceivedGiftsViewModel model(m_gifts->context, kPid, kTid);
        runTask(model.reload());
        auto gate = std::make_shared<FakeAnswerGate>();
        // Queued after the first reload, so that the request for page two takes this held answer
        // and not the first page's.
        m_gifts->forum.server().queueResponses(
            "GET", kApiHost, kDetailPath,
            FakeHttpResponse::json(R"({"success":true,"msg":"","data":{"list":[{"giftId":"9",)"
                                   R"("giftNum":1,"giveName":"迟到","givePuid":"9"}],)"
                                   R"("nextPage":false,"total":28,"totalPage":2}})")
                .holdUntil(gate));
        auto late = model.loadMore();
        QVERIFY(model.isLoadingMore());
        // The page-two request must have arrived before the reload starts, because both use the
        // same path and the held answer has to go to the older one.
        QTRY_COMPARE(m_gifts->detailPageRequests(2), 1);
        runTask(model.reload());
        // The reload ends the loading-more state at once, although the older request is still
        // unanswered.
        QVERIFY(!model.isLoadingMore());
        gate->release();
        runTask(std::move(late));
        // Had the late answer been applied, there would be 21 rows, page 2 and a total of 28.
        QCOMPARE(model.items().size(), 20);
        QCOMPARE(model.lastPage(), 1);
        QCOMPARE(model.summaryText(), u"共 27 个礼物"_s);
    }
};

QTEST_MAIN(TestReplyReceivedGiftsViewModel)
#include "test_reply_received_gifts_view_model.moc"
