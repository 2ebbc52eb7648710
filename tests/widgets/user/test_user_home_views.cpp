/*
 * Builds each user home widget directly, gives it data or a width, and checks its geometry, texts,
 * child widgets and signals. Card data starts as JSON from a fake route helper and goes through
 * the application's own parsers, so parsing and display are tested together. Child widgets are
 * looked up by object name, which makes those names part of what the tests hold fixed. Most layout
 * checks use widths on both sides of a breakpoint, and signal checks attach their spies before the
 * click.
 */
#include "services/user_home/user_home_service.h"
#include "support/fake_user_home_routes.h"
#include "widgets/common/rounded_cover_image.h"
#include "widgets/mention/user_home_media_strip.h"
#include "widgets/mention/user_home_reply_widget.h"
#include "widgets/thread/thread_title_blur_mask.h"
#include "widgets/user/user_home_action_row.h"
#include "widgets/user/user_home_display_option.h"
#include "widgets/user/user_home_display_select_widget.h"
#include "widgets/user/user_home_info_widget.h"
#include "widgets/user/user_home_stats_grid.h"
#include "widgets/user/user_home_thread_card.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using OrderedJson = nlohmann::ordered_json;

namespace {

// Only the follow status and the self flag vary. The other values are fixed because the button and
// gallery tests compare signal arguments with the same puid, nickname and avatar literals; a
// change here has to be repeated there.
UserHome homeWith(int followStatus, int isSelf)
{
    FakeUserHomeAccount account;
    account.euid = QStringLiteral("1234567890123");
    account.puid = 24681357;
    account.nickname = QStringLiteral("夜行者");
    account.avatar = QStringLiteral("http://img.vizu.test/a.png");
    account.followStatus = followStatus;
    account.isSelf = isSelf;
    return UserHomeService::parseUserPage(QString::fromUtf8(FakeUserHomeState::userPage(account)));
}

// The ordered JSON is written out as text and parsed again into the application's JSON type, so
// the reply is read as it would be from a response body and number and string types are kept.
UserHomeReply replyFrom(const OrderedJson& json)
{
    return UserHomeReply::fromJson(json::parse(QByteArray::fromStdString(json.dump())));
}

// The two spaces before the marker are deliberate input: the covered rows also exercise a title
// whose marker is not at its first character. The puid given here is the thread author's, which
// the mask test sets against the reader's.
UserHomeThreadTitle spoilerThread(qint64 puid)
{
    const OrderedJson json =
        FakeUserHomeState::thread(5, QStringLiteral("  [剧透]结局"), puid, QStringLiteral("n"));
    return UserHomeThreadTitle::fromJson(json::parse(QByteArray::fromStdString(json.dump())));
}

} // namespace

class TestUserHomeViews final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The card's layout at the widths either side of each breakpoint.
    void cardBreakpoints_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("avatar");
        QTest::newRow("700") << 700 << true << 108;
        // 680 is the first wide width and 679 the last narrow one, so a one pixel shift of the
        // breakpoint fails one of these two rows.
        QTest::newRow("680") << 680 << true << 108;
        QTest::newRow("679") << 679 << false << 92;
        QTest::newRow("480") << 480 << false << 92;
    }

    void cardBreakpoints()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(int, avatar);
        UserHomeInfoWidget card(homeWith(2, 0), nullptr);
        // A widget whose layout does not depend on width answers a height of -1, which must not
        // reach resize; 600 is used for any answer that is not positive.
        card.resize(width, card.heightForWidth(width) > 0 ? card.heightForWidth(width) : 600);
        card.show();
        QCOMPARE(card.isWide(), wide);
        QCOMPARE(card.findChild<QWidget*>(QStringLiteral("user-home-avatar"))->width(), avatar);
        QTRY_VERIFY(card.statsGrid()->width() > 0);
        // The avatar sits beside the summary, or above it.
        const QWidget* avatarWidget = card.findChild<QWidget*>(QStringLiteral("user-home-avatar"));
        // The comparison is true when the avatar ends above the statistics, which is the stacked
        // layout, so it has to equal the opposite of wide. It is polled because the layout may
        // settle after the card is shown.
        QTRY_COMPARE(avatarWidget->geometry().bottom() < card.statsGrid()->geometry().top(), !wide);
    }

    void gridAndButtons_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("tileWidth");
        // With gaps of 10 between tiles, two columns give (630 - 10) / 2 = 310 and four columns
        // give (640 - 3 * 10) / 4 = 152.5. The column count changes somewhere between these two
        // widths.
        QTest::newRow("630") << 630 << 2 << 310.0;
        QTest::newRow("640") << 640 << 4 << 152.5;
    }

    void gridAndButtons()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(double, tileWidth);
        QCOMPARE(UserHomeStatsGrid::columnsFor(width), columns);
        QCOMPARE(UserHomeStatsGrid::tileWidthFor(width), tileWidth);
        UserHomeStatsGrid grid;
        for (int i = 0; i < 4; ++i) {
            grid.addTile(QString::number(1234567890 + i), QStringLiteral("t"),
                         QStringLiteral("tile-%1").arg(i));
        }
        grid.resize(width, grid.heightForWidth(width));
        grid.show();
        const QWidget* second = grid.findChild<QWidget*>(QStringLiteral("tile-1"));
        // The second tile starts one tile and one gap from the left. For four columns that is
        // 162.5, which a widget's whole-number position cannot hold, so one pixel of difference is
        // allowed.
        QVERIFY(qAbs(second->x() - (tileWidth + 10)) <= 1);
        QCOMPARE(second->y(), 0);
        const QWidget* third = grid.findChild<QWidget*>(QStringLiteral("tile-2"));
        // With two columns the third tile opens a second line; with four it stays on the first.
        QCOMPARE(third->y() > 0, columns == 2);
    }

    void actionButtonsStackBelow320()
    {
        auto* first = new QPushButton;
        auto* second = new QPushButton;
        UserHomeActionRow row(first, second);
        // 320 is the smallest width that keeps the buttons side by side with equal widths. One
        // pixel less puts the second below the first, and it then takes the full 319.
        row.resize(320, row.heightForWidth(320));
        row.show();
        QCOMPARE(first->y(), second->y());
        QCOMPARE(first->width(), second->width());
        row.resize(319, row.heightForWidth(319));
        QVERIFY(second->y() > first->y());
        QCOMPARE(second->width(), 319);
    }

    // The follow button of the own home, a followed and a not-followed user; it sends nothing.
    void followButton_data()
    {
        QTest::addColumn<int>("followStatus");
        QTest::addColumn<int>("isSelf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        // Either sign of the reader's own home is enough to disable the button: the self flag
        // here, although status -1 is otherwise clickable, or status 0 in the next row with the
        // flag unset.
        QTest::newRow("own home") << -1 << 1 << "关注" << false;
        QTest::newRow("status self") << 0 << 0 << "关注" << false;
        QTest::newRow("followed") << 2 << 0 << "已关注" << true;
        QTest::newRow("not followed") << -1 << 0 << "关注" << true;
    }

    void followButton()
    {
        QFETCH(int, followStatus);
        QFETCH(int, isSelf);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        UserHomeInfoWidget card(homeWith(followStatus, isSelf), nullptr);
        card.resize(700, 500);
        QCOMPARE(card.followButton()->text(), text);
        QCOMPARE(card.followButton()->isEnabled(), enabled);
        QSignalSpy messages(&card, &UserHomeInfoWidget::privateMessageRequested);
        QSignalSpy gallery(&card, &UserHomeInfoWidget::openPhotoGalleryRequested);
        card.followButton()->click();
        // Adding both counts lets one comparison show that neither signal came from the follow
        // button. The disabled rows pass this too, since a disabled button ignores the click.
        QCOMPARE(messages.size() + gallery.size(), 0);
        card.messageButton()->click();
        QCOMPARE(messages.size(), 1);
        // The message signal carries the recipient's puid, nickname and avatar address in that
        // order; these come from the values set in homeWith.
        QCOMPARE(messages.first().at(0).toLongLong(), 24681357);
        QCOMPARE(messages.first().at(1).toString(), QStringLiteral("夜行者"));
        QCOMPARE(messages.first().at(2).toString(), QStringLiteral("http://img.vizu.test/a.png"));
    }

    void avatarOpensTheGallery()
    {
        UserHomeInfoWidget card(homeWith(2, 0), nullptr);
        card.resize(700, 500);
        card.show();
        QSignalSpy gallery(&card, &UserHomeInfoWidget::openPhotoGalleryRequested);
        QTest::mouseClick(card.findChild<QWidget*>(QStringLiteral("user-home-avatar")),
                          Qt::LeftButton);
        QCOMPARE(gallery.size(), 1);
        QCOMPARE(gallery.first().at(0).toStringList(),
                 QStringList{QStringLiteral("http://img.vizu.test/a.png")});
        // The gallery opens at index 0 of a list holding just the avatar.
        QCOMPARE(gallery.first().at(1).toInt(), 0);
        // The third argument is a list whose first entry ends in the puid. value(0) gives an
        // invalid variant for an empty list, so a missing entry fails the comparison instead of
        // reading out of range.
        QCOMPARE(gallery.first().at(2).toList().value(0).toString(),
                 QStringLiteral("user_avatar_24681357"));
    }

    // Spoiler titles are covered in another user's threads tab only.
    void spoilerMask_data()
    {
        QTest::addColumn<bool>("maskSpoilers");
        QTest::addColumn<QString>("currentPuid");
        QTest::addColumn<bool>("covered");
        QTest::newRow("threads of another user") << true << "13572468" << true;
        QTest::newRow("no reader puid") << true << "" << true;
        // The reader's puid is padded with spaces and must still match the author's 24681357, so
        // the comparison cannot be on the raw text.
        QTest::newRow("own thread") << true << " 24681357 " << false;
        // With masking off the title stays open even for a reader who is not the author; the flag
        // decides before the puid matters.
        QTest::newRow("recommends") << false << "13572468" << false;
        QTest::newRow("favourites") << false << "" << false;
    }

    void spoilerMask()
    {
        QFETCH(bool, maskSpoilers);
        QFETCH(QString, currentPuid);
        QFETCH(bool, covered);
        // An empty cell in the table means a reader without a puid, so the card gets nullopt and
        // not an empty string. Such a reader counts as another user, and the title is covered.
        UserHomeThreadCard card(spoilerThread(24681357), maskSpoilers,
                                currentPuid.isEmpty() ? std::nullopt
                                                      : std::optional<QString>(currentPuid));
        QCOMPARE(card.titleMask()->isCovered(), covered);
    }

    void threadCardShowsItsParts()
    {
        OrderedJson json =
            FakeUserHomeState::thread(77, QStringLiteral("标题"), 1, QStringLiteral("n"));
        // These keys are set on top of the helper's thread so that the lock mark, the visit count
        // and the video mark each have something to show.
        json["is_lock"] = 1;
        json["visits"] = 123456789;
        json["video"] = {{"duration", 1}, {"vid", 1},   {"img", ""},
                         {"size", 1},     {"width", 1}, {"height", 1},
                         {"play_num", 1}, {"url", ""},  {"bullet_comment_num", 0}};
        const auto thread =
            UserHomeThreadTitle::fromJson(json::parse(QByteArray::fromStdString(json.dump())));
        UserHomeThreadCard card(thread, true, std::nullopt);
        QVERIFY(card.findChild<QWidget*>(QStringLiteral("user-home-thread-locked")));
        QVERIFY(card.findChild<QWidget*>(QStringLiteral("user-home-thread-video")));
        // The visit count is expected in full digits, neither shortened nor grouped.
        QCOMPARE(card.findChild<QLabel*>(QStringLiteral("user-home-thread-visits"))->text(),
                 QStringLiteral("123456789"));
        QVERIFY(!card.findChild<QWidget*>(QStringLiteral("user-home-thread-summary")));
        // Only the label and the first two digits of the year are compared, so the test does not
        // depend on the exact creation time the helper supplies.
        QVERIFY(card.findChild<QLabel*>(QStringLiteral("user-home-thread-created"))
                    ->text()
                    .startsWith(QStringLiteral("发送时间：20")));
        QSignalSpy taps(&card, &TappableCard::tapped);
        card.resize(600, 200);
        card.show();
        // The click lands near the top edge, halfway across the 600 wide card, and must count as
        // exactly one tap.
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(300, 10));
        QCOMPARE(taps.size(), 1);
    }

    // The warning strip follows "audit_status".
    void warningStrip_data()
    {
        QTest::addColumn<QString>("attr");
        QTest::addColumn<bool>("warning");
        // The attribute is PHP serialised text, in which "a:0:{}" is an empty array and s:12 gives
        // the byte length of the key, so renaming the key means changing that number. Of these
        // values only the integer 1 removes the warning; the text "1" has the wrong type and keeps
        // it, as do 0 and a missing key.
        QTest::newRow("missing") << "a:0:{}" << true;
        QTest::newRow("\"1\" as text") << "a:1:{s:12:\"audit_status\";s:1:\"1\";}" << true;
        QTest::newRow("1") << "a:1:{s:12:\"audit_status\";i:1;}" << false;
        QTest::newRow("0") << "a:1:{s:12:\"audit_status\";i:0;}" << true;
    }

    void warningStrip()
    {
        QFETCH(QString, attr);
        QFETCH(bool, warning);
        const UserHomeReply reply = replyFrom(
            FakeUserHomeState::reply(1, 2, 3, QStringLiteral("u"), QStringLiteral("内容"), attr));
        // The static rule and the built widget are checked against the same expectation, so the
        // strip cannot drift away from the rule.
        QCOMPARE(UserHomeReplyWidget::showsWarning(reply), warning);
        UserHomeReplyWidget card(reply, false, nullptr);
        QCOMPARE(card.findChild<QWidget*>(QStringLiteral("user-home-reply-warning")) != nullptr,
                 warning);
    }

    void mediaStripOpensTheGalleryAtThePicture()
    {
        OrderedJson json = FakeUserHomeState::reply(
            1, 2, 3, QStringLiteral("u"), QStringLiteral("看图[多图]"), QStringLiteral("a:0:{}"));
        json["videoInfo"] = {{"vid", 1},      {"tid", 2},          {"pid", 1},
                             {"puid", 3},     {"from_url", ""},    {"src", ""},
                             {"img", ""},     {"width", 320},      {"height", 180},
                             {"duration", 9}, {"size", 1},         {"expire", 0},
                             {"play_num", 0}, {"origin", nullptr}, {"bullet_comment_num", 0},
                             {"status", 1},   {"addtime", 0},      {"humanSize", nullptr}};
        OrderedJson pics = OrderedJson::array();
        for (const char* url : {"http://pic.vizu.test/a.png", "http://pic.vizu.test/b.png"}) {
            pics.push_back(
                {{"url", url}, {"height", 100}, {"width", 100}, {"count", 2}, {"isGif", 0}});
        }
        // Together with the video set above, the two pictures make a strip of three items with the
        // video in front.
        json["picInfos"] = pics;
        UserHomeReplyWidget card(replyFrom(json), false, nullptr);
        card.resize(700, 600);
        card.show();
        QCOMPARE(card.media()->items().size(), 3);
        QCOMPARE(card.media()->items().first()->objectName(),
                 QStringLiteral("user-home-reply-video"));
        QSignalSpy gallery(&card, &UserHomeReplyWidget::openPhotoGalleryRequested);
        QTest::mouseClick(card.media()->items().first(), Qt::LeftButton);
        // A click on the video must not open the picture gallery, so the spy is still empty before
        // the picture is clicked.
        QCOMPARE(gallery.size(), 0);
        QTest::mouseClick(card.media()->items().at(2), Qt::LeftButton);
        QCOMPARE(gallery.size(), 1);
        // The gallery counts pictures only. Item 2 of the strip follows the video and the first
        // picture, so it opens at index 1 of a list of two addresses.
        QCOMPARE(gallery.first().at(1).toInt(), 1);
        QCOMPARE(gallery.first().at(0).toStringList().size(), 2);
        // The trailing marker goes.
        QCOMPARE(
            card.findChild<QWidget*>(QStringLiteral("user-home-reply-content"))->accessibleName(),
            QStringLiteral("看图"));
    }

    void quoteCardShowsNoQuoteTitleOrLights()
    {
        OrderedJson json = FakeUserHomeState::reply(1, 2, 3, QStringLiteral("u"),
                                                    QStringLiteral("c"), QStringLiteral("a:0:{}"));
        // The copy is taken before the quote is attached, so the quoted reply does not contain
        // itself. Its own pid of 9 gives the inner card the object name searched for below.
        OrderedJson quoted = json;
        quoted["pid"] = 9;
        json["quoteInfo"] = quoted;
        UserHomeReplyWidget card(replyFrom(json), false, nullptr);
        auto* quote = card.findChild<UserHomeReplyWidget*>(QStringLiteral("user-home-quote-9"));
        QVERIFY(quote);
        QVERIFY(quote->isQuote());
        QVERIFY(!quote->findChild<QWidget*>(QStringLiteral("user-home-reply-thread")));
        QVERIFY(!quote->findChild<QWidget*>(QStringLiteral("user-home-reply-lights")));
        // findChildren searches the whole tree, the quote included, so a count of one means the
        // outer card shows its thread title and the quote adds none.
        QCOMPARE(card.findChildren<QWidget*>(QStringLiteral("user-home-reply-thread")).size(), 1);
    }

    void timeLine_data()
    {
        QTest::addColumn<QString>("formatTime");
        QTest::addColumn<bool>("suffixed");
        // The server's own wording is added in brackets when it has words in it, as in "2小时前"; a
        // plain date and time would only repeat the full time and is left out.
        QTest::newRow("words") << "2小时前" << true;
        QTest::newRow("digits only") << "2025-12-06 10:00" << false;
    }

    void timeLine()
    {
        QFETCH(QString, formatTime);
        QFETCH(bool, suffixed);
        OrderedJson json = FakeUserHomeState::reply(1, 2, 3, QStringLiteral("u"),
                                                    QStringLiteral("c"), QStringLiteral("a:0:{}"));
        json["formatTime"] = formatTime.toStdString();
        const UserHomeReply reply = replyFrom(json);
        // The expected time is formatted from the parsed reply, so no fixed clock time is written
        // into the test.
        const QString full = reply.createTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(UserHomeReplyWidget::timeLine(reply),
                 suffixed ? full + QStringLiteral(" (") + formatTime + QLatin1Char(')') : full);
    }

    void tabSelectorAsksOnlyForAnotherTab()
    {
        UserHomeDisplaySelectWidget tabs;
        tabs.resize(800, 60);
        tabs.show();
        QSignalSpy selected(&tabs, &UserHomeDisplaySelectWidget::optionSelected);
        QVERIFY(tabs.option(DisplayStatus::threads)->isChecked());
        // Threads is already the selected tab, so this click must ask for nothing.
        QTest::mouseClick(tabs.option(DisplayStatus::threads), Qt::LeftButton);
        QCOMPARE(selected.size(), 0);
        QTest::mouseClick(tabs.option(DisplayStatus::replies), Qt::LeftButton);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().at(0).value<DisplayStatus>(), DisplayStatus::replies);
        // A click leaves no focus ring.
        QVERIFY(!tabs.option(DisplayStatus::replies)->hasKeyboardFocus());
        // The page sets the selection; the bar is never wider than 520.
        QVERIFY(tabs.option(DisplayStatus::threads)->isChecked());
        tabs.setSelected(DisplayStatus::replies);
        QVERIFY(tabs.option(DisplayStatus::replies)->isChecked());
        QVERIFY(!tabs.option(DisplayStatus::threads)->isChecked());
        // The distance is taken across the options inside an 800 wide widget, so there is room to
        // spare and the limit of 520 is what holds the bar back.
        QVERIFY(tabs.option(DisplayStatus::recommends)->geometry().right() -
                    tabs.option(DisplayStatus::threads)->geometry().left() <=
                520);
    }
};

QTEST_MAIN(TestUserHomeViews)
#include "test_user_home_views.moc"
