/*
 * Drives the received-gifts sheet in a real window against a fake forum, from opening it to
 * closing it. A case first sets up what the forum will answer, then calls open(), which starts
 * loading page 1, and then watches the panel, list, footer and view model while the event loop
 * delivers the answers. Widgets are found by object name below the test window, so those names are
 * part of what is tested. The forum and the window are set up afresh around each case, and the
 * cases end by closing the sheet through its own button.
 */
#include "support/gift_test_forum.h"
#include "support/scripted_answer.h"
#include "support/task_runner.h"
#include "support/ui/shown_test_window.h"
#include "viewModels/gift/reply_received_gifts_view_model.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/state_panel.h"
#include "widgets/gift/reply_received_gift_row.h"
#include "widgets/gift/reply_received_gift_sheet.h"
#include "widgets/gift/reply_received_gift_view.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace giftTest;

class TestReplyReceivedGiftSheet final : public QObject {
    Q_OBJECT

private:
    GiftTestForum m_gifts;
    std::unique_ptr<QWidget> m_window;

    // Whatever the forum should answer has to be in place before this call. The QPointer lets
    // closeSheet() see when the sheet object is gone.
    QPointer<SheetHost> open()
    {
        return replyReceivedGiftSheet::showReplyReceivedGiftDetailSheet(
            m_window.get(), m_gifts->context, kPid, kTid);
    }

    // Returns null when no widget of that name and type exists below the window, and several
    // callers dereference the result at once, so they need an open sheet.
    template <typename T = QWidget>
    T* child(const QString& name) const
    {
        return m_window->findChild<T*>(name);
    }

    ReplyReceivedGiftView* view() const { return m_window->findChild<ReplyReceivedGiftView*>(); }
    // Dereferences view(), so it needs an open sheet as well.
    const ReplyReceivedGiftsViewModel& model() const { return view()->model(); }
    StatePanel* state() const { return child<StatePanel>(u"reply-received-gift-state"_s); }
    QScrollArea* list() const { return child<QScrollArea>(u"reply-received-gift-list"_s); }
    int rowCount() const { return int(m_window->findChildren<ReplyReceivedGiftRow*>().size()); }
    QString summary() const
    {
        return child<ClampedLabel>(u"reply-received-gift-summary"_s)->text();
    }
    // A footer part that does not exist and one that is hidden both count as not shown, so a
    // negated check holds in either case.
    bool footerShows(const QString& name) const
    {
        const QWidget* part = child(name);
        return part && part->isVisible();
    }

    void scrollToEnd()
    {
        QScrollBar* bar = list()->verticalScrollBar();
        // The range stays small until the rows are laid out. Waiting until it exceeds
        // kLoadMoreDistance makes the jump from the top to the end longer than that distance.
        QTRY_VERIFY(bar->maximum() > ReplyReceivedGiftView::kLoadMoreDistance);
        // Several notifications while the next page loads ask for it once.
        bar->setValue(bar->maximum());
        // Setting a scroll bar to the value it already has emits no valueChanged, so this step
        // back by 5 turns the next line into a real change and a further notification.
        bar->setValue(bar->maximum() - 5);
        bar->setValue(bar->maximum());
    }

    void closeSheet(const QPointer<SheetHost>& sheet)
    {
        QVERIFY(sheet);
        // Takes the sheet by reference to the caller's QPointer, which becomes null when the
        // object is destroyed. The wait below therefore covers deletion, not mere hiding.
        QTest::mouseClick(child<QToolButton>(u"reply-received-gift-close-button"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(!sheet);
    }

private Q_SLOTS:
    void initTestCase()
    {
        SheetHost::setAnimationsEnabled(false);
        QVERIFY(m_gifts.start());
    }

    void init()
    {
        m_gifts.reset({.images = true});
        m_window = showTestWindow(600, 700);
        QVERIFY(m_window);
    }

    void cleanup()
    {
        // The window goes first because the sheet inside it was opened with m_gifts->context.
        m_window.reset();
        m_gifts.clear();
    }

    void firstPageThenMoreNearTheEnd()
    {
        // 27 gifts split into a full page of 20 and a second page of 7, while the summary already
        // gives the total of 27 after page 1.
        m_gifts->state->addReceivedGifts(kTid, kPid, 27);
        const QPointer<SheetHost> sheet = open();
        QCOMPARE(child(u"reply-received-gift-sheet"_s)->objectName(),
                 u"reply-received-gift-sheet"_s);
        QTRY_VERIFY(list()->isVisible());
        QVERIFY(!state()->isVisible());
        QCOMPARE(rowCount(), 20);
        QCOMPARE(summary(), u"共 27 个礼物"_s);
        QVERIFY(footerShows(u"reply-received-gift-footer"_s));
        // Twenty rows are taller than the window, so page 2 is not fetched until the list is
        // scrolled.
        QCOMPARE(m_gifts->detailPageRequests(2), 0);

        // Rows: giver, gift and count; a blank name and a missing avatar have their stand-ins.
        auto* anonymous = child<ReplyReceivedGiftRow>(u"reply-received-gift-item-3-10000010"_s);
        QVERIFY(anonymous);
        QCOMPARE(anonymous->giverName(), u"匿名用户"_s);
        QCOMPARE(anonymous->countText(), u"x8"_s);
        // Pictures arrive after the rows do, hence the waiting checks here. The fallback checks
        // below can read the state directly.
        QTRY_VERIFY(anonymous->avatar()->hasPicture());
        QTRY_VERIFY(anonymous->giftPicture()->hasPicture());
        auto* noAvatar = child<ReplyReceivedGiftRow>(u"reply-received-gift-item-1-10000012"_s);
        QVERIFY(noAvatar->avatar()->showsFallback());
        QVERIFY(!anonymous->avatar()->showsFallback());
        QCOMPARE(noAvatar->giverName(), u"月卡党"_s);

        scrollToEnd();
        // Checked without waiting: moving the scroll bar starts the load within the same call.
        QVERIFY(model().isLoadingMore());
        QVERIFY(footerShows(u"reply-received-gift-loading-more"_s));
        QTRY_COMPARE(rowCount(), 27);
        QCOMPARE(m_gifts->detailPageRequests(2), 1);
        QCOMPARE(model().lastPage(), 2);
        // Page 2's rows follow page 1's.
        QCOMPARE(model().items().at(20).givePuid, u"10000006"_s);
        QTRY_VERIFY(footerShows(u"reply-received-gift-end"_s));
        QCOMPARE(child<QLabel>(u"reply-received-gift-end"_s)->text(), u"已显示全部礼物"_s);
        closeSheet(sheet);
    }

    void failedNextPageKeepsTheRowsAndRetries()
    {
        m_gifts->state->addReceivedGifts(kTid, kPid, 27);
        // Refuses page 2 alone, so the sheet opens normally and the failure falls on the load-more
        // step.
        m_gifts->state->refusedDetailPages = {2};
        const QPointer<SheetHost> sheet = open();
        QTRY_VERIFY(list()->isVisible());
        scrollToEnd();
        QTRY_VERIFY(footerShows(u"reply-received-gift-load-more-error"_s));
        QCOMPARE(child<QLabel>(u"reply-received-gift-load-more-error"_s)->text(),
                 u"收到的礼物暂时无法查看"_s);
        QCOMPARE(rowCount(), 20);
        QVERIFY(!footerShows(u"reply-received-gift-end"_s));
        // Only the user asks again.
        QCoreApplication::processEvents();
        // The failed load leaves the list near its end, where scrolling would normally ask again.
        // The count staying at 1 after the events have run shows that the error blocks this.
        QCOMPARE(m_gifts->detailPageRequests(2), 1);

        // The refusal has to be lifted before the click, since the click sends the request again.
        m_gifts->state->refusedDetailPages.clear();
        auto* retry = child<QPushButton>(u"reply-received-gift-load-more-retry"_s);
        QCOMPARE(retry->text(), u"重试加载更多"_s);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(rowCount(), 27);
        // One refused request plus the retry.
        QCOMPARE(m_gifts->detailPageRequests(2), 2);
        QVERIFY(footerShows(u"reply-received-gift-end"_s));
        closeSheet(sheet);
    }

    void pageWithoutRowsStopsLoadingUnasked()
    {
        // Page 1 is too short to scroll, so page 2 loads unasked; it brings no rows, yet every
        // page announces another one.
        m_gifts->state->addReceivedGifts(kTid, kPid, 3);
        m_gifts->state->emptyDetailPagesFrom = 2;
        const QPointer<SheetHost> sheet = open();
        QTRY_VERIFY(list()->isVisible());
        QTRY_COMPARE(model().lastPage(), 2);
        QVERIFY(!model().isLoadingMore());
        // Gives a wrongly queued load the chance to start before the same state is checked again.
        QCoreApplication::processEvents();
        QVERIFY(!model().isLoadingMore());
        QCOMPARE(model().lastPage(), 2);
        QCOMPARE(m_gifts->detailPageRequests(3), 0);
        QCOMPARE(rowCount(), 3);
        // Still true, so the loading stopped because page 2 was empty and not because the feed had
        // ended.
        QVERIFY(model().hasNextPage());
        closeSheet(sheet);
    }

    void failedFirstPageOffersRetry()
    {
        m_gifts->state->addReceivedGifts(kTid, kPid, 3);
        m_gifts->state->refusedDetailPages = {1};
        const QPointer<SheetHost> sheet = open();
        // No event has been processed since open(), so the answer cannot have arrived and the
        // loading panel must still be showing.
        QVERIFY(state()->isVisible());
        QVERIFY(state()->isBusy());
        QCOMPARE(state()->titleLabel()->text(), u"正在加载礼物记录"_s);
        QCOMPARE(state()->messageLabel()->text(), u"稍等一下，正在拉取该回复收到的礼物列表。"_s);

        QTRY_COMPARE(state()->titleLabel()->text(), u"加载失败"_s);
        QVERIFY(!state()->isBusy());
        QCOMPARE(state()->messageLabel()->text(), u"收到的礼物暂时无法查看"_s);
        QCOMPARE(state()->actionButton()->text(), u"重试"_s);
        QVERIFY(!list()->isVisible());

        m_gifts->state->refusedDetailPages.clear();
        QTest::mouseClick(state()->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(list()->isVisible());
        QCOMPARE(rowCount(), 3);
        QCOMPARE(m_gifts->detailPageRequests(1), 2);
        // One page only: the list ends at once.
        QVERIFY(footerShows(u"reply-received-gift-end"_s));
        closeSheet(sheet);
    }

    // The summary falls back in steps: the gift total if there is one (see the 27 above), then the
    // page count, as with total 0 and totalPage 2, and finally the plain heading.
    void summaryAndEmptyState_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing received")
            << QByteArray(R"({"success":true,"msg":"","data":{"list":[],"nextPage":false}})")
            << u"礼物明细"_s << true;
        QTest::newRow("pages without a total")
            << QByteArray(R"({"success":true,"msg":"","data":{"list":[{"giftId":"7",)"
                          R"("giftNum":2,"giveName":"甲","givePuid":"9"}],)"
                          R"("nextPage":false,"total":0,"totalPage":2}})")
            << u"共 2 页"_s << false;
    }
    void summaryAndEmptyState()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, summary);
        QFETCH(bool, empty);
        // Queued before the sheet opens so that the request for page 1 receives this answer.
        queueScriptedAnswer(m_gifts->forum.server(), "GET", kApiHost, kDetailPath, u"json"_s,
                            answer);
        const QPointer<SheetHost> sheet = open();
        QTRY_VERIFY(!model().isInitialLoading());
        // The local fetched by QFETCH hides the method of the same name, hence this->.
        QCOMPARE(this->summary(), summary);
        QCOMPARE(state()->isVisible(), empty);
        QCOMPARE(list()->isVisible(), !empty);
        if (empty) {
            QCOMPARE(state()->titleLabel()->text(), u"暂无收到的礼物"_s);
            QCOMPARE(state()->messageLabel()->text(), u"这条回复暂时还没有收到礼物。"_s);
            // An empty list offers no action, unlike a failed load, whose panel has the retry
            // button.
            QVERIFY(!state()->actionButton()->isVisible());
        } else {
            // The row's object name joins giftId 7 and givePuid 9 from the answer above.
            QCOMPARE(child<ReplyReceivedGiftRow>(u"reply-received-gift-item-7-9"_s)->countText(),
                     u"x2"_s);
        }
        closeSheet(sheet);
    }
};

QTEST_MAIN(TestReplyReceivedGiftSheet)
#include "test_reply_received_gift_sheet.moc"
