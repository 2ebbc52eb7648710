/*
 * Checks a view model for sending a gift to a reply: the refusals it makes without sending a
 * request, and the gift list and balance it loads. The test forum starts once, and each case
 * begins on a reset, signed-in one. Outcomes are read from the model's signal and state, and from
 * the forum's own count of requests.
 */
#include "support/gift_test_forum.h"
#include "support/task_runner.h"
#include "viewModels/gift/reply_gift_sheet_view_model.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace giftTest;

class TestReplyGiftSheetViewModel final : public QObject {
    Q_OBJECT

private:
    GiftTestForum m_gifts;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_gifts.start()); }

    void init() { m_gifts.reset({.signedIn = true}); }

    void cleanup() { m_gifts.clear(); }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QString>("message");
        QTest::newRow("signed out") << false << kAuthor << kPid << u"请先登录后再送礼"_s;
        // A single space, not an empty string, so a plain emptiness check would let this row
        // through.
        QTest::newRow("author without a puid")
            << true << u" "_s << kPid << u"目标用户信息异常，暂时无法送礼"_s;
        QTest::newRow("pid that is not digits")
            << true << kAuthor << u"6000010001/1"_s << u"礼物信息无效，请刷新后重试。"_s;
    }
    void refusedBeforeSending()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, author);
        QFETCH(QString, pid);
        QFETCH(QString, message);
        // init() has signed in, so this row drops the cookies before the model is built.
        if (!signedIn) {
            runTask(m_gifts->login->session.clearLoginCookies());
        }
        SingleReplyFloor reply;
        reply.pid = pid;
        reply.meta.author.puid = author;
        ReplyGiftSheetViewModel model(m_gifts->context, kTid, reply);
        // The spy records only what is emitted after its construction, so it comes before
        // giveGift().
        QSignalSpy status(&model, &ReplyGiftSheetViewModel::statusRequested);
        runTask(model.giveGift({u"1"_s, QString()}));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.first().at(0).toString(), message);
        QVERIFY(status.first().at(1).toBool());
        QVERIFY(!model.isBusy());
        QCOMPARE(m_gifts->requests(kGivePath), 0);
        // No balance after a refusal.
        QCOMPARE(m_gifts->requests(kHcoinPath), 0);
    }

    void balanceBeforeTheSheet()
    {
        const SingleReplyFloor reply = giftTest::reply();
        ReplyGiftSheetViewModel model(m_gifts->context, kTid, reply);
        QVERIFY(model.isAvailable());
        QVERIFY(!runTask(model.loadGifts()));
        QCOMPARE(model.gifts().size(), 4);
        // Loading the four gifts leaves the balance at its placeholder; it takes loadBalance() to
        // turn "--" into "120".
        QCOMPARE(model.balanceText(), u"--"_s);
        runTask(model.loadBalance());
        QCOMPARE(model.balanceText(), u"120"_s);
        QCOMPARE(model.initialMessage(), QString());

        // A context with nothing provided must still allow construction; the model then reports
        // itself unavailable.
        AppContext empty;
        ReplyGiftSheetViewModel without(empty, kTid, reply);
        QVERIFY(!without.isAvailable());
    }
};

QTEST_MAIN(TestReplyGiftSheetViewModel)
#include "test_reply_gift_sheet_view_model.moc"
