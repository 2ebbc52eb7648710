/*
 * Tests ReplyFloor, the card that shows one reply with its header, body, quote, action row and
 * overflow sheet. A ReplyFloorConfig goes in through the constructor or setConfig, and the outcome
 * is read from children found by object name, many of which end in the reply's pid, such as
 * reply-light-chip-501. Callbacks placed in the config count the taps. Tests that look at
 * visibility or send clicks to the card go through shownFloor, because a child does not count as
 * visible until its window is shown; the rest build the card without a window.
 */
#include "support/try_hang_guard.h"
#include "theme/app_theme.h"
#include "theme/pelorand_theme_context.h"
#include "utils/app_context.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/sheet_list_tile.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/thread/count_action_chip.h"
#include "widgets/thread/gift_action_pill.h"
#include "widgets/thread/reply_action_row.h"
#include "widgets/thread/reply_floor.h"
#include "widgets/thread/reply_quote_view.h"
#include "widgets/thread/reply_visibility_banner.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The puids tell the people apart: 11111111 wrote the reply, 22222222 the quoted one, and the
// overflow sheet test adds 99999999 as another user looking on.
FloorMeta metaOf(const QString& puid, PostClient client = PostClient::android)
{
    FloorMeta meta;
    meta.author.puname = u"观众乙"_s;
    meta.author.puid = puid;
    meta.createdAt = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    meta.client = client;
    return meta;
}

ReplyQuote quoteOf(const QString& pid, const QString& html,
                   ReplyVisibility visibility = ReplyVisibility::visible)
{
    ReplyQuote quote;
    quote.pid = pid;
    quote.content = html;
    quote.meta = metaOf(u"22222222"_s);
    quote.visibility = visibility;
    return quote;
}

// The smallest useful card: no callback, no quote, and neither floorNumber nor lightCount given.
// The card then falls back on the reply's own floor 7 and count 3, so a test that sets one of
// these fields sees the effect of that field alone.
ReplyFloorConfig configOf(const QString& pid = u"501"_s)
{
    ReplyFloorConfig config;
    config.reply.pid = pid;
    config.reply.serverFloorNumber = 7;
    config.reply.count = 3;
    config.reply.content = u"<p>第一句。<a href=\"http://vizu.test/x\">链接</a></p>"_s;
    config.reply.meta = metaOf(u"11111111"_s);
    return config;
}

// Keeps the order in which findChildren meets the tiles, so comparing the list checks their order
// as well as which ones are there.
QStringList tileKeys(const SheetHost* sheet)
{
    QStringList keys;
    for (const SheetListTile* tile : sheet->findChildren<SheetListTile*>()) {
        keys.append(tile->objectName());
    }
    return keys;
}

} // namespace

class TestReplyFloor final : public QObject {
    Q_OBJECT

private:
    AppContext m_context;
    // Owns the card and any sheet opened over it. Pointers from shownFloor and shownSheet are good
    // until the next shownFloor call or cleanup.
    std::unique_ptr<QWidget> m_window;

    // Puts the card at the top of a window of the given width. Returns nullptr if the window is
    // never exposed, so callers check the result before using it.
    ReplyFloor* shownFloor(ReplyFloorConfig config, int width = 640)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 900);
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* floor = new ReplyFloor(m_context, std::move(config), m_window.get());
        layout->addWidget(floor);
        // The stretch takes up what is left of the 900, so the card keeps the height it asks for
        // and is not pulled to the bottom.
        layout->addStretch();
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get()) ? floor : nullptr;
    }

    // Polls for the sheet by name, since it need not be up as soon as the tap returns.
    SheetHost* shownSheet() const
    {
        SheetHost* sheet = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                sheet = m_window->findChild<SheetHost*>(u"reply-overflow-actions-sheet-host"_s);
                return sheet && sheet->isVisible();
            },
            kTryHangGuardMs);
        // After a timeout the pointer may still name a host that is hidden, so the result of the
        // wait decides and not the pointer.
        return shown ? sheet : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Both switches are static and hold for every test in the class; heights and visibility
        // would otherwise pass through values in between.
        SheetHost::setAnimationsEnabled(false);
        ReplyQuoteView::setAnimationsEnabled(false);
    }

    // Runs after each table row too, and also when a failed check has left the test early, so no
    // card leaks into the next row.
    void cleanup() { m_window.reset(); }

    void keysAndDerivedValues()
    {
        ReplyFloorConfig config = configOf();
        config.cardKeyPrefix = u"lighted-reply-floor-card"_s;
        ReplyFloor floor(m_context, config);
        // The object name is the prefix, a hyphen and the pid.
        QCOMPARE(floor.objectName(), u"lighted-reply-floor-card-501"_s);
        // Neither number is given in the config, so both come from the reply itself.
        QCOMPARE(floor.shownFloorNumber(), 7);
        QCOMPARE(floor.shownLightCount(), 3);
        QCOMPARE(floor.heroTagNamespace(), u"thread-reply:501"_s);
        QCOMPARE(floor.postBody()->heroTagNamespace(), u"thread-reply:501"_s);

        // Given values win over the reply's own: 45 over 7, 9 over 3, and the given namespace over
        // the one made from the pid. The body has to receive the same namespace as the card.
        config.floorNumber = 45;
        config.lightCount = 9;
        config.heroTagNamespace = u"thread-lighted-reply:501"_s;
        ReplyFloor given(m_context, config);
        QCOMPARE(given.shownFloorNumber(), 45);
        QCOMPARE(given.shownLightCount(), 9);
        QCOMPARE(given.postBody()->heroTagNamespace(), u"thread-lighted-reply:501"_s);
        QCOMPARE(given.findChild<QWidget*>(u"reply-header-floor-pill"_s)->accessibleName(),
                 u"#45"_s);
    }

    void compactCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0 << u"0"_s;
        QTest::newRow("99") << 99 << u"99"_s;
        // 99 is the last count written out; from 100 on the text stays the same.
        QTest::newRow("100") << 100 << u"99+"_s;
        QTest::newRow("large") << 123456 << u"99+"_s;
    }
    void compactCount()
    {
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(formatCompactCount(count), expected);
    }

    void lightChipShowsTheCompactCountAndTheExactOneInItsTooltip_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("lit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("99") << 99 << false << u"99"_s << u"亮了 99"_s;
        QTest::newRow("100") << 100 << false << u"99+"_s << u"亮了 100"_s;
        QTest::newRow("100 lit") << 100 << true << u"99+"_s << u"已点亮 · 亮了 100"_s;
    }
    void lightChipShowsTheCompactCountAndTheExactOneInItsTooltip()
    {
        QFETCH(int, count);
        QFETCH(bool, lit);
        QFETCH(QString, text);
        QFETCH(QString, tooltip);
        ReplyFloorConfig config = configOf();
        // The given count replaces the reply's 3. The chip shortens it while the tooltip keeps the
        // exact number, with a prefix when the viewer has lit the reply.
        config.lightCount = count;
        config.isLighted = lit;
        ReplyFloor floor(m_context, config);
        auto* chip = floor.findChild<CountActionChip*>(u"reply-light-chip-501"_s);
        QVERIFY(chip);
        QCOMPARE(chip->countText(), text);
        QCOMPARE(chip->toolTip(), tooltip);
        QCOMPARE(chip->isSelected(), lit);
    }

    void deletedReplyShowsTheBannerAndTheHtmlButADeletedQuoteOnlyTheReason()
    {
        ReplyFloorConfig config = configOf();
        config.reply.visibility = ReplyVisibility::deleted;
        config.reply.quote = quoteOf(u"400"_s, u"<p>被引用的话</p>"_s, ReplyVisibility::deleted);
        ReplyFloor floor(m_context, config);

        // The search goes through all levels, so it finds the card's own banner and the one inside
        // the quote.
        const auto banners = floor.findChildren<ReplyVisibilityBanner*>();
        QCOMPARE(banners.size(), 2);
        ReplyQuoteView* quote = floor.quoteView();
        QVERIFY(quote);
        const ReplyVisibilityBanner* inQuote = quote->findChild<ReplyVisibilityBanner*>();
        QVERIFY(inQuote);
        QCOMPARE(inQuote->text(), u"该内容已被删除"_s);
        // Picks whichever banner is not the quote's, so the test does not lean on the order in
        // which the two were found.
        const ReplyVisibilityBanner* onCard =
            banners.at(0) == inQuote ? banners.at(1) : banners.at(0);
        // The card's banner says that others cannot see the reply and adds the reason; the quote's
        // banner above is the reason alone.
        QCOMPARE(onCard->text(), u"其他用户当前无法显示该内容。原因：该内容已被删除"_s);
        // The card still shows what the server sent; the quote does not.
        QVERIFY(floor.postBody());
        QCOMPARE(floor.postBody()->html(), config.reply.content);
        QVERIFY(!quote->findChild<PelorandHtmlWidget*>());
    }

    void visibleQuoteShowsItsBodyUnderItsOwnNamespace()
    {
        ReplyFloorConfig config = configOf();
        config.reply.quote = quoteOf(u"400"_s, u"<p>被引用的话</p>"_s);
        ReplyFloor floor(m_context, config);
        auto* body = floor.quoteView()->findChild<PelorandHtmlWidget*>();
        QVERIFY(body);
        // The quote's body takes the card's namespace with a suffix, which keeps its tags apart
        // from those of the reply's body.
        QCOMPARE(body->heroTagNamespace(), u"thread-reply:501:quote"_s);
        QVERIFY(!floor.quoteView()->findChild<ReplyVisibilityBanner*>());
    }

    void hiddenQuotePidHidesTheQuote_data()
    {
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << QString() << true;
        QTest::newRow("another pid") << u"399"_s << true;
        QTest::newRow("the quote's pid") << u"400"_s << false;
    }
    void hiddenQuotePidHidesTheQuote()
    {
        QFETCH(QString, hidden);
        QFETCH(bool, shown);
        ReplyFloorConfig config = configOf();
        config.reply.quote = quoteOf(u"400"_s, u"<p>被引用的话</p>"_s);
        // A null string in the table stands for leaving the field unset, which is a different case
        // from setting it to some pid.
        if (!hidden.isNull()) {
            config.hiddenQuotePid = hidden;
        }
        ReplyFloor floor(m_context, config);
        // The quote is left out when the hidden pid is its own, 400; hiding 399 changes nothing.
        QCOMPARE(floor.quoteView() != nullptr, shown);
    }

    void headerActions_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<int>("floorNumber");
        QTest::addColumn<QString>("badgeTooltip");
        QTest::addColumn<bool>("pill");
        QTest::newRow("android, floor 3")
            << int(PostClient::android) << 3 << u"Android 客户端"_s << true;
        // The floor number 0 is given here, not left out, so the card hides the pill instead of
        // falling back on the reply's floor 7.
        QTest::newRow("unknown client, floor 0")
            << int(PostClient::unknown) << 0 << QString() << false;
    }
    void headerActions()
    {
        QFETCH(int, client);
        QFETCH(int, floorNumber);
        QFETCH(QString, badgeTooltip);
        QFETCH(bool, pill);
        ReplyFloorConfig config = configOf();
        config.reply.meta.client = PostClient::Value(client);
        config.floorNumber = floorNumber;
        ReplyFloor* floor = shownFloor(config);
        QVERIFY(floor);
        auto* badge = floor->findChild<QWidget*>(u"reply-header-client-badge"_s);
        // A missing badge and one without a tooltip pass alike for the unknown client.
        QCOMPARE(badge ? badge->toolTip() : QString(), badgeTooltip);
        // The pill is looked up without a null check: it exists on both rows and is merely hidden
        // for floor 0.
        QCOMPARE(floor->findChild<QWidget*>(u"reply-header-floor-pill"_s)->isVisible(), pill);
        auto* more = floor->findChild<QAbstractButton*>(u"reply-header-more-button"_s);
        QVERIFY(more && more->isVisible());
        QCOMPARE(more->toolTip(), u"更多操作"_s);
    }

    void overflowSheetTiles_data()
    {
        QTest::addColumn<QString>("currentPuid");
        QTest::addColumn<bool>("onlyThisAuthor");
        QTest::addColumn<QStringList>("tiles");
        // The report tile goes away when the viewer's puid equals the author's 11111111, and the
        // only-this-author tile when its callback is not set. The unlight tile has no callback in
        // any row and is offered all the same.
        QTest::newRow("another's reply")
            << u"99999999"_s << true
            << QStringList{u"reply-overflow-only-author"_s, u"reply-overflow-unlight"_s,
                           u"reply-overflow-report"_s};
        QTest::newRow("own reply: no report")
            << u"11111111"_s << true
            << QStringList{u"reply-overflow-only-author"_s, u"reply-overflow-unlight"_s};
        QTest::newRow("author without identity: no only-this-author")
            << QString() << false
            << QStringList{u"reply-overflow-unlight"_s, u"reply-overflow-report"_s};
    }
    void overflowSheetTiles()
    {
        QFETCH(QString, currentPuid);
        QFETCH(bool, onlyThisAuthor);
        QFETCH(QStringList, tiles);
        ReplyFloorConfig config = configOf();
        // Null means that the viewer's puid is unknown, in which case reporting is still offered.
        if (!currentPuid.isNull()) {
            config.currentUserPuid = currentPuid;
        }
        if (onlyThisAuthor) {
            config.onOnlyThisAuthorTap = [] {};
        }
        config.onReportTap = [] {};
        ReplyFloor* floor = shownFloor(config);
        QVERIFY(floor);
        QTest::mouseClick(floor->findChild<QAbstractButton*>(u"reply-header-more-button"_s),
                          Qt::LeftButton);
        SheetHost* sheet = shownSheet();
        QVERIFY(sheet);
        QCOMPARE(tileKeys(sheet), tiles);
        QCOMPARE(sheet->findChild<QLabel*>(u"reply-overflow-actions-sheet-title"_s)->text(),
                 u"更多操作"_s);
        sheet->reject();
        // A rejected sheet must also be deleted, not just hidden.
        QTRY_VERIFY(!m_window->findChild<SheetHost*>());
    }

    void reportKeepsTheSheetOpenWhileOtherTilesCloseItFirst()
    {
        int reports = 0;
        // Starts as true, so the last check also fails if the callback is never called.
        bool sheetOpenAtFilter = true;
        ReplyFloorConfig config = configOf();
        config.onReportTap = [&reports] { ++reports; };
        // Looks at the sheet at the moment of the call. A host that is already deleted or just
        // hidden both count as closed.
        config.onOnlyThisAuthorTap = [&] {
            sheetOpenAtFilter =
                m_window->findChild<SheetHost*>() && m_window->findChild<SheetHost*>()->isVisible();
        };
        ReplyFloor* floor = shownFloor(config);
        QVERIFY(floor);
        floor->openOverflowActions();
        SheetHost* sheet = shownSheet();
        QVERIFY(sheet);
        auto* report = sheet->findChild<SheetListTile*>(u"reply-overflow-report"_s);
        QVERIFY(report->isDestructive());
        QTest::mouseClick(report, Qt::LeftButton);
        QCOMPARE(reports, 1);
        // Reporting runs its callback at once and leaves the sheet open, which is why the next
        // tile can be tapped in the same sheet.
        QVERIFY(sheet->isVisible());

        QTest::mouseClick(sheet->findChild<SheetListTile*>(u"reply-overflow-only-author"_s),
                          Qt::LeftButton);
        // Once the host is gone the callback must have run and seen the sheet closed.
        QTRY_VERIFY(!m_window->findChild<SheetHost*>());
        QVERIFY(!sheetOpenAtFilter);
    }

    void actionRowStacksBelow400WithThreeChips_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("viewReplies");
        QTest::addColumn<bool>("stacked");
        // 400 is the first width that keeps one line. Below it the row stacks when the
        // view-replies chip is there; without that chip 399 is still wide enough.
        QTest::newRow("400, three chips") << 400 << true << false;
        QTest::newRow("399, three chips") << 399 << true << true;
        QTest::newRow("399, two chips") << 399 << false << false;
    }
    void actionRowStacksBelow400WithThreeChips()
    {
        QFETCH(int, width);
        QFETCH(bool, viewReplies);
        QFETCH(bool, stacked);
        ReplyActionRow row(u"501"_s);
        ReplyActionRowState state;
        state.lightCount = 5;
        state.replyNum = 2;
        state.showViewReplies = viewReplies;
        row.setState(state);
        // The height depends on whether the row stacks, so it is asked for at the width under
        // test.
        row.resize(width, row.heightForWidth(width));
        row.show();
        QCOMPARE(row.isStackedAt(width), stacked);
        const QWidget* light = row.findChild<QWidget*>(u"reply-light-chip-501"_s);
        const QWidget* reply = row.findChild<QWidget*>(u"reply-reply-chip-501"_s);
        // The reply chip ends at the right edge in both arrangements; QRect::right() is the last
        // column inside, hence width − 1.
        QCOMPARE(reply->geometry().right(), width - 1);
        QCOMPARE(reply->y() > light->geometry().bottom(), stacked);
        // One line is 32 high. Stacked, two lines and a gap of 8 make 72.
        QCOMPARE(row.height(), stacked ? 32 + 8 + 32 : 32);
    }

    void viewRepliesChipNeedsSubRepliesAndACallback_data()
    {
        QTest::addColumn<int>("replyNum");
        QTest::addColumn<bool>("callback");
        QTest::addColumn<bool>("shown");
        // Either condition alone is not enough: without sub-replies there is nothing to open, and
        // without a callback nothing to open it with.
        QTest::newRow("no sub-replies") << 0 << true << false;
        QTest::newRow("no callback") << 4 << false << false;
        QTest::newRow("both") << 150 << true << true;
    }
    void viewRepliesChipNeedsSubRepliesAndACallback()
    {
        QFETCH(int, replyNum);
        QFETCH(bool, callback);
        QFETCH(bool, shown);
        int taps = 0;
        ReplyFloorConfig config = configOf();
        config.reply.replyNum = replyNum;
        if (callback) {
            config.onViewRepliesTap = [&taps] { ++taps; };
        }
        ReplyFloor* floor = shownFloor(config);
        QVERIFY(floor);
        auto* chip = floor->findChild<CountActionChip*>(u"reply-view-replies-chip-501"_s);
        // The chip exists in each row and is merely hidden when a condition fails, so it can be
        // read without a null check.
        QCOMPARE(chip->isVisible(), shown);
        if (shown) {
            // These texts belong to the table's one shown row, which has 150 sub-replies: cut to
            // 99+ on the chip, exact in the tooltip.
            QCOMPARE(chip->countText(), u"99+"_s);
            QCOMPARE(chip->toolTip(), u"查看回复 150"_s);
            QTest::mouseClick(chip, Qt::LeftButton);
            QCOMPARE(taps, 1);
        }
    }

    void giftControl_data()
    {
        QTest::addColumn<bool>("refreshCallback");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("pill");
        QTest::addColumn<QString>("text");
        // Either a total or a refresh callback turns the plain chip into the pill. With a callback
        // but no total yet, the pill shows two hyphens.
        QTest::newRow("nothing known: plain chip") << false << QString() << false << QString();
        QTest::newRow("refresh only: --") << true << QString() << true << u"--"_s;
        QTest::newRow("total") << false << u"12"_s << true << u"12"_s;
    }
    void giftControl()
    {
        QFETCH(bool, refreshCallback);
        QFETCH(QString, total);
        QFETCH(bool, pill);
        QFETCH(QString, text);
        int refreshes = 0;
        int gifts = 0;
        ReplyFloorConfig config = configOf();
        if (refreshCallback) {
            config.onGiftTotalRefreshTap = [&refreshes] { ++refreshes; };
        }
        if (!total.isNull()) {
            config.giftTotalText = total;
        }
        config.onGiftTap = [&gifts] { ++gifts; };
        ReplyFloor* floor = shownFloor(config);
        QVERIFY(floor);
        // Both controls are built in every case and exactly one is visible, so the pointers are
        // good on either path.
        auto* giftPill = floor->findChild<GiftActionPill*>(u"reply-gift-pill-501"_s);
        auto* chip = floor->findChild<QAbstractButton*>(u"reply-gift-chip-501"_s);
        QCOMPARE(giftPill->isVisible(), pill);
        QCOMPARE(chip->isVisible(), !pill);
        if (!pill) {
            QCOMPARE(chip->toolTip(), u"送礼"_s);
            QTest::mouseClick(chip, Qt::LeftButton);
            QCOMPARE(gifts, 1);
            // The plain chip has been tested in full; what follows clicks on parts of the pill,
            // which is hidden in this row.
            return;
        }
        QCOMPARE(floor->findChild<QLabel*>(u"reply-gift-pill-text-501"_s)->text(), text);
        QTest::mouseClick(floor->findChild<QWidget*>(u"reply-gift-pill-left-501"_s),
                          Qt::LeftButton);
        // The left part of the pill does what the plain chip does: it calls the gift callback.
        QCOMPARE(gifts, 1);
        QTest::mouseClick(floor->findChild<QWidget*>(u"reply-gift-pill-refresh-501"_s),
                          Qt::LeftButton);
        // With a total but no refresh callback, the click on the refresh part has to pass without
        // effect.
        QCOMPARE(refreshes, refreshCallback ? 1 : 0);
    }

    // The total stands beside the gift icon, inside its part of the pill, whatever the total
    // and also after the theme's font has grown under a shown card.
    void giftTotalStandsBesideItsIcon_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<double>("scale");
        QTest::newRow("--") << QString() << 1.0;
        QTest::newRow("12") << u"12"_s << 1.0;
        QTest::newRow("12, larger font") << u"12"_s << 1.6;
        QTest::newRow("9999, larger font") << u"9999"_s << 1.6;
    }
    void giftTotalStandsBesideItsIcon()
    {
        QFETCH(QString, total);
        QFETCH(double, scale);
        ReplyFloorConfig config = configOf();
        // Set in every row so that the pill also appears in the one without a total, where it
        // shows the hyphens.
        config.onGiftTotalRefreshTap = [] {};
        if (!total.isNull()) {
            config.giftTotalText = total;
        }
        ReplyFloor* floor = shownFloor(config);
        QVERIFY(floor);
        AppThemeInput input;
        input.metaFontScale = scale;
        // The theme changes after the card is up, so the pill has to measure its text again; a
        // width kept from the first layout would cut the larger total.
        PelorandThemeContext::setTheme(
            m_window.get(),
            std::make_shared<const AppTheme>(buildAppTheme(input, Brightness::light)));
        auto* pill = floor->findChild<GiftActionPill*>(u"reply-gift-pill-501"_s);
        const auto* left = floor->findChild<QWidget*>(u"reply-gift-pill-left-501"_s);
        const auto* text = floor->findChild<QLabel*>(u"reply-gift-pill-text-501"_s);
        // Names the first thing wrong with the layout, or returns an empty string. Compared as
        // text, a failing run prints the reason and not just a false.
        const auto fault = [&]() -> QString {
            // Mapped into the pill's coordinates, because the label's own position is relative to
            // its direct parent.
            const QRect textRect(text->mapTo(pill, QPoint(0, 0)), text->size());
            // A label narrower than its size hint cannot show its whole text.
            if (text->width() < text->sizeHint().width()) {
                return u"the total is cut"_s;
            }
            if (textRect.intersects(pill->giftIconRect())) {
                return u"the total covers the icon"_s;
            }
            if (!left->geometry().contains(textRect)) {
                return u"the total leaves its part"_s;
            }
            if (pill->width() < pill->sizeHint().width()) {
                return u"the pill is squeezed"_s;
            }
            return {};
        };
        // Tried repeatedly, as a layout after a font change may come through the event loop.
        QTRY_COMPARE(fault(), QString());
    }

    void refreshingGiftTotalTakesNoTaps()
    {
        int refreshes = 0;
        ReplyFloorConfig config = configOf();
        config.onGiftTotalRefreshTap = [&refreshes] { ++refreshes; };
        // While a refresh is under way the callback is set but must not be called, so an impatient
        // second tap does not start another.
        config.isGiftTotalRefreshing = true;
        ReplyFloor* floor = shownFloor(config);
        QVERIFY(floor);
        auto* refresh = floor->findChild<QWidget*>(u"reply-gift-pill-refresh-501"_s);
        QTest::mouseClick(refresh, Qt::LeftButton);
        QCOMPARE(refreshes, 0);
        config.isGiftTotalRefreshing = false;
        floor->setConfig(config);
        // Uses the pointer from before setConfig, which therefore has to update the pill in place
        // and not replace it.
        QTest::mouseClick(refresh, Qt::LeftButton);
        QCOMPARE(refreshes, 1);
    }

    void missingCallbacksLeaveTheChipsInPlace()
    {
        ReplyFloorConfig config = configOf();
        ReplyFloor* floor = shownFloor(config);
        QVERIFY(floor);
        // The chips stay visible without callbacks. The clicks have no check of their own: a tap
        // with nothing to call just has to pass without a crash.
        for (const QString& key :
             {u"reply-light-chip-501"_s, u"reply-gift-chip-501"_s, u"reply-reply-chip-501"_s}) {
            auto* chip = floor->findChild<QAbstractButton*>(key);
            QVERIFY2(chip && chip->isVisible(), qPrintable(key));
            QTest::mouseClick(chip, Qt::LeftButton);
        }
        config.showActionRow = false;
        floor->setConfig(config);
        QVERIFY(!floor->actionRow());
        // The chip may be deleted or only hidden once the row is switched off; either will do.
        QVERIFY(!floor->findChild<QWidget*>(u"reply-light-chip-501"_s) ||
                !floor->findChild<QWidget*>(u"reply-light-chip-501"_s)->isVisible());
    }

    void liveValuesUpdateInPlaceWithoutRebuildingTheBody()
    {
        int oldTaps = 0;
        int newTaps = 0;
        ReplyFloorConfig config = configOf();
        config.reply.quote = quoteOf(u"400"_s, u"<p>被引用的话</p>"_s);
        config.onLightTap = [&oldTaps] { ++oldTaps; };
        ReplyFloor* floor = shownFloor(config);
        QVERIFY(floor);
        // A QPointer turns null if its widget is deleted, so a body that was rebuilt cannot pass
        // for the old one even if it landed at the same address.
        const QPointer<PelorandHtmlWidget> body = floor->postBody();
        const QPointer<ReplyQuoteView> quote = floor->quoteView();
        auto* chip = floor->findChild<CountActionChip*>(u"reply-light-chip-501"_s);

        // Changes the live values all at once and leaves the content and the quote alone. That
        // difference decides whether setConfig may keep the body and the quote or has to build
        // anew.
        config.isLighted = true;
        config.isLightPending = true;
        config.lightCount = 100;
        config.floorNumber = 12;
        config.giftTotalText = u"8"_s;
        config.reply.replyNum = 3;
        config.onViewRepliesTap = [] {};
        config.onLightTap = [&newTaps] { ++newTaps; };
        floor->setConfig(config);
        // The pointer must still be set and must still be the card's current body; the next check
        // asks the same of the quote.
        QVERIFY(body && body == floor->postBody());
        QVERIFY(quote && quote == floor->quoteView());
        QCOMPARE(floor->findChild<CountActionChip*>(u"reply-light-chip-501"_s), chip);
        QVERIFY(chip->isSelected());
        QVERIFY(chip->isBusy());
        QCOMPARE(chip->countText(), u"99+"_s);
        QCOMPARE(floor->findChild<QWidget*>(u"reply-header-floor-pill"_s)->accessibleName(),
                 u"#12"_s);
        QCOMPARE(floor->findChild<QLabel*>(u"reply-gift-pill-text-501"_s)->text(), u"8"_s);
        // This chip was hidden before, with no sub-replies and no callback; the new config brings
        // both.
        QVERIFY(floor->findChild<QWidget*>(u"reply-view-replies-chip-501"_s)->isVisible());
        // A busy chip still passes taps on, to the callback now given.
        QTest::mouseClick(chip, Qt::LeftButton);
        // The old callback must be let go when the config is replaced, or a tap would act on
        // outdated state.
        QCOMPARE(oldTaps, 0);
        QCOMPARE(newTaps, 1);

        // New content builds a new body.
        config.reply.content = u"<p>改过的话</p>"_s;
        floor->setConfig(config);
        // If the old body is already deleted this compares against null, which a newly built body
        // passes as well.
        QVERIFY(floor->postBody() != body.data());
        QCOMPARE(floor->postBody()->html(), u"<p>改过的话</p>"_s);
    }

    void bodySignalsLeaveThroughTheCard()
    {
        ReplyFloorConfig config = configOf();
        config.reply.quote = quoteOf(u"400"_s, u"<p>被引用的话</p>"_s);
        ReplyFloor floor(m_context, config);
        QSignalSpy links(&floor, &ReplyFloor::linkTapped);
        QSignalSpy gallery(&floor, &ReplyFloor::openPhotoGalleryRequested);
        // Signals are sent by hand from the bodies, so the test covers the forwarding and not how
        // a click finds a link.
        Q_EMIT floor.postBody()->linkTapped(u"http://vizu.test/a"_s);
        auto* quoteBody = floor.quoteView()->findChild<PelorandHtmlWidget*>();
        Q_EMIT quoteBody->linkTapped(u"http://vizu.test/b"_s);
        Q_EMIT quoteBody->openPhotoGalleryRequested({u"http://pic.vizu.test/1.png"_s}, 0, {}, {});
        // One link from the reply's body and one from the quote's: the card passes on both through
        // the same signal, in the order sent.
        QCOMPARE(links.count(), 2);
        QCOMPARE(links.at(1).at(0).toString(), u"http://vizu.test/b"_s);
        QCOMPARE(gallery.count(), 1);
    }

    void quoteCollapsesAbove180_data()
    {
        QTest::addColumn<int>("bodyHeight");
        QTest::addColumn<bool>("overflowing");
        // 180 is the tallest body shown whole; one pixel more and the quote is cut.
        QTest::newRow("180: whole") << 180 << false;
        QTest::newRow("181: cut") << 181 << true;
    }
    void quoteCollapsesAbove180()
    {
        QFETCH(int, bodyHeight);
        QFETCH(bool, overflowing);
        ReplyFloorConfig config = configOf();
        config.reply.quote = quoteOf(u"400"_s, u"<p>被引用的话</p>"_s);
        ReplyFloor* floor = shownFloor(config);
        QVERIFY(floor);
        ReplyQuoteView* quote = floor->quoteView();
        // The height is forced because the height of real text depends on fonts and could not hit
        // the limit to the pixel.
        quote->body()->setFixedHeight(bodyHeight);
        QTRY_COMPARE(quote->bodyHeight(), bodyHeight);
        QCOMPARE(quote->isOverflowing(), overflowing);
        // Both rows show 180: the first because that is the whole body, the second because 181 is
        // cut there.
        QCOMPARE(quote->shownHeight(), 180);
        auto* fade = quote->findChild<QWidget*>(u"reply-quote-fade"_s);
        auto* collapse = quote->findChild<QWidget*>(u"reply-quote-collapse"_s);
        QCOMPARE(fade->isVisible(), overflowing);

        // A click on the quote expands it if something is hidden and does nothing otherwise.
        QTest::mouseClick(quote, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(quote->isExpanded(), overflowing);
        // Expanded, the 181 becomes 211: the body plus 30 while the collapse control is showing.
        // The whole quote then takes another 20 in height, which is 231.
        QTRY_COMPARE(quote->shownHeight(), overflowing ? bodyHeight + 30 : bodyHeight);
        QVERIFY(!fade->isVisible());
        QCOMPARE(collapse->isVisible(), overflowing);
        if (overflowing) {
            // The card gives the quote the room it asks for.
            QTRY_COMPARE(quote->height(), bodyHeight + 30 + 20);
            // Collapsing brings back the earlier state in full: the height of 180 and the fade
            // over the cut.
            QTest::mouseClick(collapse, Qt::LeftButton);
            QVERIFY(!quote->isExpanded());
            QTRY_COMPARE(quote->shownHeight(), 180);
            QVERIFY(fade->isVisible());
        }
    }

    void cardWidthFollowsTheContentLimit()
    {
        ReplyFloorConfig config = configOf();
        // The limit applies to the content. The card adds 24 around it, so it is 424 wide and
        // centred in the 1000 at x = 288.
        config.maxContentWidth = 400;
        ReplyFloor* floor = shownFloor(config, 1000);
        QVERIFY(floor);
        // The card is taken to be two levels above the body, so a change in the nesting of widgets
        // breaks this lookup.
        const QWidget* card = floor->postBody()->parentWidget()->parentWidget();
        QCOMPARE(card->width(), 424);
        QCOMPARE(card->x(), (1000 - 424) / 2);
        QCOMPARE(floor->postBody()->width(), 400);
    }
};

QTEST_MAIN(TestReplyFloor)
#include "test_reply_floor.moc"
