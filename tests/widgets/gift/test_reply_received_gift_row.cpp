/*
 * Builds a received-gift row straight from a ThreadGiftDetailItem, with no server and no window.
 * One case passes a giver name full of control characters and reads back the display and
 * accessible texts. The other passes picture addresses and checks the fallbacks together with the
 * loads the image loader has pending.
 */
#include "widgets/gift/reply_received_gift_row.h"

#include "models/thread/thread_gift_detail_page.h"
#include "services/media/image_loader.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestReplyReceivedGiftRow final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void giverNameIsOneLineThatCannotReorder()
    {
        ThreadGiftDetailItem item;
        item.giftId = u"3"_s;
        item.givePuid = u"9"_s;
        item.giftNum = 2;
        // The direction marks and the null are dropped and the line break becomes one space. The
        // _s literal carries its length, so the null does not end the input early.
        item.giveName = u"送礼\u202e人\n乙\u0000\u2068"_s;
        ReplyReceivedGiftRow row(item, nullptr);
        QCOMPARE(row.giverName(), u"送礼人 乙"_s);
        QCOMPARE(row.accessibleName(), u"送礼人 乙 送出了礼物 x2"_s);
    }

    void picturesInTheLocalNetworkAreNotAskedFor_data()
    {
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<QString>("gift");
        QTest::addColumn<bool>("refused");
        QTest::newRow("metadata address and decimal loopback")
            << u"http://169.254.169.254/a.png"_s << u"http://2130706433/g.png"_s << true;
        QTest::newRow("localhost and private IPv6")
            << u"https://localhost/a.png"_s << u"http://[fd00::1]/g.png"_s << true;
        QTest::newRow("forum picture host")
            << u"http://pic.vizu.test/a.png"_s << u"http://pic.vizu.test/g.png"_s << false;
    }

    void picturesInTheLocalNetworkAreNotAskedFor()
    {
        QFETCH(QString, avatar);
        QFETCH(QString, gift);
        QFETCH(bool, refused);
        ImageLoader images(ForumEndpoints::production());
        ThreadGiftDetailItem item;
        item.giftId = u"3"_s;
        item.givePuid = u"9"_s;
        item.giveHeader = avatar;
        item.giftIcon = gift;
        ReplyReceivedGiftRow row(item, &images);
        QCOMPARE(row.avatar()->showsFallback(), refused);
        QCOMPARE(row.giftPicture()->showsFallback(), refused);
        // Read before any event loop runs: 2 is the avatar plus the gift picture, both requested
        // while the row is constructed.
        QCOMPARE(images.pendingLoadCount(), refused ? 0 : 2);
    }
};

QTEST_MAIN(TestReplyReceivedGiftRow)
#include "test_reply_received_gift_row.moc"
