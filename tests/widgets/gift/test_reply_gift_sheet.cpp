/*
 * Opens the reply gift sheet in a shown window against a fake forum and checks what the user sees
 * and what the forum is asked. A test scripts the forum's state, opens the sheet with open() or
 * openLoaded(), taps a tile or sets a badge, then compares the status badge, the balance pill and
 * the request counts. State has to be scripted before the request it should affect, so its place
 * before or after opening decides whether the first load or a later gift meets it. The forum is
 * started once and reset for each test.
 */
#include "network/request_interceptor.h"
#include "support/fake_answer_gate.h"
#include "support/gift_test_forum.h"
#include "support/scripted_answer.h"
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "support/ui/shown_test_window.h"
#include "utils/user_facing_exception.h"
#include "viewModels/gift/reply_gift_sheet_view_model.h"
#include "widgets/common/network_image_view.h"
#include "widgets/common/sheet_host.h"
#include "widgets/gift/reply_gift_grid.h"
#include "widgets/gift/reply_gift_sheet.h"
#include "widgets/gift/reply_gift_sheet_view.h"
#include "widgets/gift/reply_gift_status.h"

#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace giftTest;

namespace {

// A catalogue of this many gifts, priced 1 each.
QList<FakeGiftState::Gift> someGifts(int count)
{
    QList<FakeGiftState::Gift> gifts;
    // Ids start at 1, so someGifts(2) holds gifts 1 and 2.
    for (int i = 1; i <= count; ++i) {
        gifts.append({i, u"礼物 %1"_s.arg(i), 1});
    }
    return gifts;
}

// Fails requests to one path with an error that is no transport failure: a user-facing one
// when a sentence is set.
class FailingInterceptor final : public RequestInterceptor {
public:
    // While this is empty every request passes, so a test can load the sheet first and set the
    // path afterwards.
    QString path;
    QString sentence;

    QCoro::Task<> onRequest(HttpRequest& request) override
    {
        // The whole path has to match; the host is not looked at.
        if (!path.isEmpty() && request.url.path() == path) {
            if (!sentence.isEmpty()) {
                throw UserFacingException(sentence);
            }
            throw std::logic_error("broken request");
        }
        // This makes the function a coroutine, so the exceptions above are stored in the task and
        // reach whoever awaits it, not whoever calls it.
        co_return;
    }
};

} // namespace

class TestReplyGiftSheet final : public QObject {
    Q_OBJECT

private:
    // Tests compare absolute request counts, so counts must not carry over from one test to the
    // next.
    GiftTestForum m_gifts;
    std::unique_ptr<QWidget> m_window;
    QStringList m_messages;

    // Loads through the view model, then opens the sheet; sentences land in m_messages.
    void open()
    {
        // Returns while the catalogue is still loading, so callers wait with shownSheet() or a
        // QTRY_ macro before they look at anything.
        replyGiftSheet::showReplyGiftBottomSheetForReply(
            m_window.get(), m_gifts->context, kTid, reply(),
            [this](const QString& message) { m_messages.append(message); });
    }

    // The view model of an open() while it loads (a child of the window until the sheet takes
    // it over).
    QPointer<ReplyGiftSheetViewModel> loadingModel() const
    {
        // The direct-children limit leaves out a model that already sits deeper, under a sheet.
        // The QPointer turns null when the model is destroyed, which a test can wait for.
        return m_window->findChild<ReplyGiftSheetViewModel*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // The sheet over a view model loaded from the forum's catalogue.
    QPointer<SheetHost> openLoaded()
    {
        auto* model = new ReplyGiftSheetViewModel(m_gifts->context, kTid, reply());
        // A result that counts as true means the catalogue failed. No sheet takes the model then
        // and it has no parent, so it is deleted here.
        if (runTask(model->loadGifts())) {
            delete model;
            return nullptr;
        }
        // The result is dropped because a sheet opens without a balance too. Nothing reaches
        // m_messages on this route, unlike with open().
        runTask(model->loadBalance());
        return replyGiftSheet::showReplyGiftSheet(m_window.get(), model, {}, m_gifts->images.get());
    }

    // Turns the event loop until the sheet host exists and is visible. Returns null when the time
    // runs out, so callers verify the result before using it.
    SheetHost* shownSheet() const
    {
        SheetHost* sheet = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                // Looked up again on each poll, because the host may not exist yet when waiting
                // starts.
                sheet = m_window->findChild<SheetHost*>(u"reply-gift-sheet-host"_s);
                return sheet && sheet->isVisible();
            },
            kTryHangGuardMs);
        // On a timeout the host may have been found but still be hidden, so the pointer alone does
        // not prove success.
        return shown ? sheet : nullptr;
    }

    ReplyGiftSheetView* view() const { return m_window->findChild<ReplyGiftSheetView*>(); }

    // Empty both when no view exists and when the view shows no badge, so it can be polled at any
    // time.
    std::optional<GiftStatus> status() const { return view() ? view()->status() : std::nullopt; }

    ReplyGiftTile* tile(const QString& giftId) const
    {
        return m_window->findChild<ReplyGiftTile*>(u"reply-gift-item-"_s + giftId);
    }

    // The pill is used without a null check, so call this once the sheet is known to be shown.
    QString pillText() const
    {
        return m_window->findChild<HcoinBalancePill*>(u"reply-gift-hcoin-pill"_s)->text();
    }

private Q_SLOTS:
    void initTestCase()
    {
        SheetHost::setAnimationsEnabled(false);
        QVERIFY(m_gifts.start());
    }

    void init()
    {
        // Tests start signed in; the row that needs a signed-out user clears the cookies itself.
        m_gifts.reset({.images = true, .signedIn = true});
        m_messages.clear();
        m_window = showTestWindow(900, 800);
        QVERIFY(m_window);
    }

    void cleanup()
    {
        // The duration is static and one test shortens it. Restoring it here also covers a test
        // that stopped halfway on a failed check.
        ReplyGiftSheetView::setStatusDurationMs(ReplyGiftSheetView::kStatusDurationMs);
        // The window goes before the forum, since the sheets and view models under it were built
        // on the forum's context.
        m_window.reset();
        m_gifts.clear();
    }

    void catalogueProblemsOpenNothing_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("message");
        // In this row the message is both what the forum is told to answer and what the user must
        // see. The other two rows expect the app's own sentences.
        QTest::newRow("refused") << u"refused"_s << u"礼物服务维护中"_s;
        QTest::newRow("server error") << u"http 500"_s << u"礼物列表加载失败，请稍后重试。"_s;
        QTest::newRow("empty catalogue") << u"empty"_s << u"礼物列表暂时为空。"_s;
    }
    void catalogueProblemsOpenNothing()
    {
        QFETCH(QString, problem);
        QFETCH(QString, message);
        if (problem == u"refused"_s) {
            m_gifts->state->catalogueRefusal = message;
        } else if (problem == u"http 500"_s) {
            // The queued answer takes the place of the catalogue: status 500 with an empty JSON
            // object as its body.
            queueScriptedAnswer(m_gifts->forum.server(), "GET", kApiHost, kGiftsPath, u"json"_s,
                                "{}", 500);
        } else {
            m_gifts->state->gifts.clear();
        }
        open();
        QTRY_COMPARE(m_messages, QStringList{message});
        QVERIFY(!m_window->findChild<SheetHost*>());
        // A catalogue that cannot be shown ends the loading before the balance is asked for.
        QCOMPARE(m_gifts->requests(kHcoinPath), 0);
    }

    void closedCallerOpensNothing()
    {
        // The gate holds back the catalogue answer, so the window can be hidden while the load is
        // surely under way.
        auto gate = std::make_shared<FakeAnswerGate>();
        m_gifts->forum.server().queueResponses(
            "GET", kApiHost, kGiftsPath,
            FakeHttpResponse::json("{\"success\":true,\"msg\":\"\",\"data\":[{\"giftId\":1,"
                                   "\"icon\":\"http://img.vizu.test/gifts/1.png\"}]}")
                .holdUntil(gate));
        open();
        const QPointer<ReplyGiftSheetViewModel> model = loadingModel();
        QVERIFY(model);
        // The request must have reached the forum before the window is hidden, or the test would
        // not cover a caller that closes during the load.
        QTRY_COMPARE(m_gifts->requests(kGiftsPath), 1);
        m_window->hide();
        gate->release();
        // The model's destruction marks the end of the load. Checking for no message and no sheet
        // any earlier would prove nothing.
        QTRY_VERIFY(!model);
        QCOMPARE(m_messages, QStringList());
        QVERIFY(!m_window->findChild<SheetHost*>());
    }

    void balanceFailureShowsDashesAndTheMessageOnce()
    {
        // Set before open(), so the very first balance request is refused while the catalogue
        // still loads.
        m_gifts->state->balanceRefusal = u"余额服务维护中"_s;
        open();
        const QPointer<SheetHost> sheet = shownSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->card()->objectName(), u"reply-gift-sheet"_s);
        QCOMPARE(pillText(), u"持有 H币 --"_s);
        QTRY_COMPARE(status(),
                     std::optional(GiftStatus{u"余额服务维护中"_s, GiftStatusTone::error}));
        QVERIFY(m_window->findChild<QWidget*>(u"reply-gift-status-error"_s));
        QCOMPARE(view()->statusTimer()->interval(), 1600);
        sheet->reject();
        QTRY_VERIFY(!sheet);
        // The refusal went to the badge alone; the caller's message callback was not used as well.
        QCOMPARE(m_messages, QStringList());
    }

    void giftSucceedsWhileTilesWait()
    {
        open();
        QVERIFY(shownSheet());
        QCOMPARE(pillText(), u"持有 H币 120"_s);
        QCOMPARE(m_window->findChildren<ReplyGiftTile*>().size(), 4);
        // Pictures come through the loader.
        auto* picture = m_window->findChild<NetworkImageView*>(u"reply-gift-icon-2"_s);
        QVERIFY(picture);
        QTRY_VERIFY(picture->imageSize().has_value());
        QCOMPARE(tile(u"2"_s)->toolTip(), u"礼物 2"_s);

        // Installed before the click, so the gift request stays unanswered and the busy state can
        // be examined for as long as needed.
        m_gifts->state->giveGate = std::make_shared<FakeAnswerGate>();
        QTest::mouseClick(tile(u"2"_s), Qt::LeftButton);
        // Checked without waiting: the view has to be busy as soon as the click returns, or a fast
        // second tap could get through.
        QVERIFY(view()->isBusy());
        for (const ReplyGiftTile* each : m_window->findChildren<ReplyGiftTile*>()) {
            QVERIFY(!each->isEnabled());
            QVERIFY(each->isBusy());
        }
        // A second tap while the first gift is under way sends nothing.
        QTest::mouseClick(tile(u"3"_s), Qt::LeftButton);
        m_gifts->state->giveGate->release();
        QTRY_VERIFY(!view()->isBusy());
        QCOMPARE(m_gifts->requests(kGivePath), 1);
        // The body is compared byte for byte, so the order of the keys counts as well as their
        // values.
        QCOMPARE(m_gifts->forum.server().findRequests(kApiHost, kGivePath).first().body,
                 QByteArray(
                     "{\"giftId\":2,\"giftNum\":1,\"givePuid\":\"12345678\",\"pid\":\"6000010001\","
                     "\"receivePuid\":\"87654321\",\"tid\":\"600001\"}"));
        // The forum's empty message becomes the default text, then the balance is fresh.
        QCOMPARE(status(), std::optional(GiftStatus{u"投币成功"_s, GiftStatusTone::success}));
        // The balance went from 120 to 115, so gift 2 cost 5.
        QCOMPARE(pillText(), u"持有 H币 115"_s);
        // One request came from opening the sheet and one from the refresh after the gift.
        QCOMPARE(m_gifts->requests(kHcoinPath), 2);
        QVERIFY(tile(u"3"_s)->isEnabled());
        m_window->findChild<SheetHost*>()->reject();
    }

    void failedGiftShowsTheMessageAndKeepsTheBalance_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("giveRequests");
        // No gift request is expected here: the missing login is noticed before anything is sent.
        QTest::newRow("not signed in") << false << QString() << u"请先登录后再送礼"_s << 0;
        QTest::newRow("forum refuses")
            << true << u"今日送礼次数已用完"_s << u"今日送礼次数已用完"_s << 1;
    }
    void failedGiftShowsTheMessageAndKeepsTheBalance()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, refusal);
        QFETCH(QString, message);
        QFETCH(int, giveRequests);
        if (!signedIn) {
            // Signing out does not keep the sheet from opening or the balance from loading; the
            // login matters when a tile is tapped.
            runTask(m_gifts->login->session.clearLoginCookies());
        }
        m_gifts->state->giveRefusal = refusal;
        open();
        QVERIFY(shownSheet());
        QTest::mouseClick(tile(u"1"_s), Qt::LeftButton);
        QTRY_VERIFY(!view()->isBusy());
        QCOMPARE(status(), std::optional(GiftStatus{message, GiftStatusTone::error}));
        QCOMPARE(m_gifts->requests(kGivePath), giveRequests);
        // No refresh after a failure.
        QCOMPARE(m_gifts->requests(kHcoinPath), 1);
        QCOMPARE(pillText(), u"持有 H币 120"_s);
        m_window->findChild<SheetHost*>()->reject();
    }

    void failedRefreshReplacesTheSuccessBadge()
    {
        open();
        QVERIFY(shownSheet());
        // Set after the sheet is shown, so the first balance of 120 loads and the refresh after
        // the gift is what fails.
        m_gifts->state->balanceRefusal = u"余额暂时无法刷新"_s;
        QTest::mouseClick(tile(u"1"_s), Qt::LeftButton);
        QTRY_VERIFY(!view()->isBusy());
        QCOMPARE(status(), std::optional(GiftStatus{u"余额暂时无法刷新"_s, GiftStatusTone::error}));
        QCOMPARE(pillText(), u"持有 H币 120"_s);
        // The forum did take the price, 120 - 1 = 119, while the pill keeps the last balance it
        // could load.
        QCOMPARE(m_gifts->state->balance, 119);
        m_window->findChild<SheetHost*>()->reject();
    }

    void badgeLastsItsTimeAndANewOneStartsItAgain()
    {
        m_gifts->state->gifts = someGifts(2);
        m_gifts->state->balance = 8;
        const QPointer<SheetHost> sheet = openLoaded();
        QVERIFY(shownSheet());
        QCOMPARE(pillText(), u"持有 H币 8"_s);
        ReplyGiftSheetView* sheetView = view();
        QVERIFY(!sheetView->status());
        QVERIFY(m_window->findChild<QWidget*>(u"reply-gift-status-empty"_s));
        // Blank messages show nothing.
        sheetView->showStatus(u"  "_s, GiftStatusTone::error);
        QVERIFY(!sheetView->status());

        // The spaces around the text are trimmed before it is shown.
        sheetView->showStatus(u" 第一条 "_s, GiftStatusTone::success);
        QCOMPARE(sheetView->status(),
                 std::optional(GiftStatus{u"第一条"_s, GiftStatusTone::success}));
        const QTimer* timer = sheetView->statusTimer();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1600);
        // Waits until over 200 ms of the 1600 have passed, so a restarted timer can be told from
        // one that merely kept running.
        QTRY_VERIFY(timer->remainingTime() < 1400);
        sheetView->showStatus(u"第二条"_s, GiftStatusTone::error);
        QCOMPARE(sheetView->status(),
                 std::optional(GiftStatus{u"第二条"_s, GiftStatusTone::error}));
        // The old countdown was already below 1400, so more than 1500 left means the second badge
        // started the time afresh.
        QVERIFY(timer->remainingTime() > 1500);

        // Applies to the next badge and keeps the wait for its end short; cleanup() puts the
        // normal duration back.
        ReplyGiftSheetView::setStatusDurationMs(120);
        sheetView->showStatus(u"第三条"_s, GiftStatusTone::success);
        QTRY_VERIFY(!sheetView->status());
        QVERIFY(m_window->findChild<QWidget*>(u"reply-gift-status-empty"_s));
        sheet->reject();
        QTRY_VERIFY(!sheet);
    }

    void errorOfAGiftShowsAsAFailure_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("message");
        QTest::newRow("sending the gift") << kGivePath << QString() << u"送礼失败，请稍后重试。"_s;
        // Here the gift itself goes through and the refresh after it fails, so the sentence is
        // about the balance.
        QTest::newRow("the balance after it")
            << kHcoinPath << QString() << u"当前币数加载失败，请稍后重试。"_s;
        QTest::newRow("an error with its own sentence")
            << kGivePath << u"登录状态已失效"_s << u"登录状态已失效"_s;
    }
    void errorOfAGiftShowsAsAFailure()
    {
        QFETCH(QString, path);
        QFETCH(QString, sentence);
        QFETCH(QString, message);
        auto failing = std::make_shared<FailingInterceptor>();
        // A copy of the forum client's list, so the failing interceptor affects the client built
        // below and not the shared one.
        std::vector<std::shared_ptr<RequestInterceptor>> interceptors =
            m_gifts->forum.client().interceptors();
        interceptors.push_back(failing);
        // Client, service and context are locals that the view model works with, so the sheet has
        // to be gone before this function returns. The wait at the end sees to that.
        AppHttpClient client(m_gifts->forum.endpoints(), interceptors);
        ThreadGiftService service(client);
        AppContext context;
        context.provideValue(&service, u"ThreadGiftService"_s);
        context.provideNotifying(&m_gifts->login->identity, u"CurrentUserIdentityController"_s);
        auto* model = new ReplyGiftSheetViewModel(context, kTid, reply());
        // Both loads pass because the interceptor has no path yet.
        QVERIFY(!runTask(model->loadGifts()));
        runTask(model->loadBalance());
        const QPointer<SheetHost> sheet =
            replyGiftSheet::showReplyGiftSheet(m_window.get(), model, {}, m_gifts->images.get());
        QVERIFY(shownSheet());

        failing->path = path;
        failing->sentence = sentence;
        // Has to be registered before the click. Qt Test also fails the test if the warning does
        // not come, so this checks the logging too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Failed to give a gift:"_s));
        QTest::mouseClick(tile(u"1"_s), Qt::LeftButton);
        QTRY_VERIFY(!view()->isBusy());
        QCOMPARE(status(), std::optional(GiftStatus{message, GiftStatusTone::error}));
        QVERIFY(tile(u"1"_s)->isEnabled());
        sheet->reject();
        QTRY_VERIFY(!sheet);
    }

    void badgeShowsOneSafeLine_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("bidi override")
            << u"\u202E余额不足\u202C，请充值"_s << u"余额不足，请充值"_s;
        QTest::newRow("isolates") << u"\u2066送礼\u2069成功"_s << u"送礼成功"_s;
        // The inner line break becomes a space, the control character vanishes and the trailing
        // break is trimmed.
        QTest::newRow("line breaks and controls")
            << u"送礼失败\n请稍后\x07重试\r\n"_s << u"送礼失败 请稍后重试"_s;
        // Nothing is left after cleaning, and an empty expectation means that no badge appears.
        QTest::newRow("controls alone") << u"\x01\x02\x7f"_s << QString();
        // 400 characters are cut to 160 and an ellipsis is added, which makes 161.
        QTest::newRow("very long") << QString(400, u'礼') << QString(160, u'礼') + u"…"_s;
    }
    void badgeShowsOneSafeLine()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        const QPointer<SheetHost> sheet = openLoaded();
        QVERIFY(shownSheet());
        view()->showStatus(message, GiftStatusTone::error);
        QCOMPARE(status(), shown.isEmpty()
                               ? std::nullopt
                               : std::optional(GiftStatus{shown, GiftStatusTone::error}));
        sheet->reject();
        QTRY_VERIFY(!sheet);
    }

    void giftsFillTwoRows_data()
    {
        QTest::addColumn<int>("count");
        // The first row takes half of the gifts, rounded up: 1 of 1, 3 of 5, 20 of 40.
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("one gift") << 1 << 1 << false;
        QTest::newRow("five gifts") << 5 << 3 << false;
        QTest::newRow("forty gifts") << 40 << 20 << true;
    }
    void giftsFillTwoRows()
    {
        QFETCH(int, count);
        QFETCH(int, firstRow);
        QFETCH(bool, scrolls);
        m_gifts->state->gifts = someGifts(count);
        const QPointer<SheetHost> sheet = openLoaded();
        QVERIFY(shownSheet());
        auto* grid = m_window->findChild<ReplyGiftGrid*>();
        // Tiles have no useful geometry until the grid has been laid out, so the measuring waits
        // for that.
        QTRY_VERIFY(grid->tiles().first()->width() > 0);
        const QList<ReplyGiftTile*>& tiles = grid->tiles();
        const int top = tiles.first()->y();
        const int side = tiles.first()->width();
        // Two tiles and the gap between them must fit into the grid's height.
        QVERIFY(side <= (grid->height() - ReplyGiftGrid::kGap) / 2);
        for (int i = 0; i < count; ++i) {
            // Compares two truths: with five gifts, tiles 0 to 2 must share the top edge and tiles
            // 3 and 4 must not.
            QCOMPARE(tiles.at(i)->y() == top, i < firstRow);
            QCOMPARE(tiles.at(i)->size(), QSize(side, side));
        }
        // Slots of both rows line up: the second row's first tile sits under the first one.
        if (count > 1) {
            QCOMPARE(tiles.at(firstRow)->x(), tiles.first()->x());
        }
        QCOMPARE(grid->horizontalScrollBar()->maximum() > 0, scrolls);
        sheet->reject();
        QTRY_VERIFY(!sheet);
    }

    void receivedButtonClosesTheSheetFirst()
    {
        open();
        const QPointer<SheetHost> sheet = shownSheet();
        QVERIFY(sheet);
        QTest::mouseClick(m_window->findChild<QPushButton*>(u"reply-gift-view-received-button"_s),
                          Qt::LeftButton);
        SheetHost* received = nullptr;
        QTRY_VERIFY(
            (received = m_window->findChild<SheetHost*>(u"reply-received-gift-sheet-host"_s)));
        // By the time the second host exists, the first may be destroyed, which empties the
        // QPointer, or just hidden; both count as closed.
        QVERIFY(!sheet || !sheet->isVisible());
        QTRY_COMPARE(m_gifts->requests(kDetailPath), 1);
        const FakeHttpRequest asked =
            m_gifts->forum.server().findRequests(kApiHost, kDetailPath).first();
        // The received gifts must be asked for the same reply and thread that the gift sheet was
        // opened for.
        QCOMPARE(asked.queryValue(u"pid"_s), kPid);
        QCOMPARE(asked.queryValue(u"tid"_s), kTid);
        QCOMPARE(m_messages, QStringList());
        received->reject();
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below for its
// meta-object to be linked in.
QTEST_MAIN(TestReplyGiftSheet)
#include "test_reply_gift_sheet.moc"
