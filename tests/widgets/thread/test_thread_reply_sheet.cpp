/*
 * Opens the reply sheet in a real window over a fake forum server and walks through its levels,
 * paging, failures, gifts and closing. init() registers a thread whose source reply has 25 answers
 * and puts the services into the context; open() shows the sheet, and the small helpers find its
 * current level, cards and snack bar. Loading is asynchronous, so the tests wait with QTRY macros
 * and count the requests the server received. cleanup() destroys the window before the services
 * its sheets use. The last two tests check the drag arithmetic without any widget.
 */
#include "services/thread/thread_reply_service.h"
#include "support/try_hang_guard.h"
#include "viewModels/thread/thread_reply_chain_view_model.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/inline_state_row.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/state_panel.h"
#include "widgets/gift/reply_gift_sheet_view.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/thread/reply_chain/collapsible_reply_card.h"
#include "widgets/thread/reply_chain/reply_chain_level_view.h"
#include "widgets/thread/reply_chain/reply_chain_sheet_drag.h"
#include "widgets/thread/reply_chain/thread_reply_sheet.h"
#include "widgets/thread/reply_floor.h"
#include "widgets/thread/reply_quote_view.h"

#include "support/fake_forum_fixture.h"
#include "support/gift_test_environment.h"
#include "support/login_session_fixture.h"
#include "support/thread_page_builder.h"
#include "support/ui/shown_test_window.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kTid = u"900"_s;
// The reply the sheet is opened for; its answers form the first level, and kFirstAnswer is the one
// the tests step into.
const QString kSource = u"90001"_s;
const QString kFirstAnswer = u"90002"_s;
const QString kReplyPath = u"/api/v2/reply/reply"_s;

// Counts the painter's warnings (a fade inside a fade paints none and warns) while it lives.
class PainterWarningCounter {
public:
    // A message handler is a plain function without an object, so the state is static. One counter
    // may live at a time: a second would store handle() as its own predecessor and forward to
    // itself without end.
    PainterWarningCounter()
    {
        s_count = 0;
        s_previous = qInstallMessageHandler(&PainterWarningCounter::handle);
    }
    ~PainterWarningCounter() { qInstallMessageHandler(s_previous); }
    PainterWarningCounter(const PainterWarningCounter&) = delete;
    PainterWarningCounter& operator=(const PainterWarningCounter&) = delete;

    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Other messages are passed on uncounted.
        if (message.startsWith(QLatin1String("QPainter::"))) {
            ++s_count;
        }
        // Forwards to the handler that was there before, so the messages still reach the test log.
        s_previous(type, context, message);
    }

    static inline int s_count = 0;
    static inline QtMessageHandler s_previous = nullptr;
};

// A revision counter of the page.
class Revision final : public ChangeNotifier {
public:
    // Lets a test announce a change at a moment of its choosing, apart from the change of the data
    // itself.
    void bump() { notifyListeners(); }
};

} // namespace

class TestThreadReplySheet final : public QObject {
    Q_OBJECT

private:
    // Declared first, so it is destroyed last: the service and the gift routes below are built on
    // it.
    FakeForumFixture m_forum;
    std::unique_ptr<ThreadReplyService> m_service;
    std::unique_ptr<GiftTestEnvironment> m_giftRoutes;
    std::unique_ptr<QWidget> m_window;
    Revision m_lights;
    Revision m_gifts;
    // Light counts by pid that override the count of the reply; a pid not in here falls back on
    // it.
    QHash<QString, int> m_lightCounts;
    bool m_closed = false;

    QString forumHost() const { return m_forum.endpoints().forumWebHost; }

    // Without a page it counts requests whose page value is empty, as a null QString equals an
    // empty one. That is how the first page of a level is asked for; further pages carry a number
    // such as "2".
    int requestCount(const QString& pid, const QString& page = {}) const
    {
        int count = 0;
        for (const FakeHttpRequest& request :
             m_forum.server().findRequests(forumHost(), kReplyPath)) {
            // The comparison adds 1 or 0.
            count += request.queryValue(u"pid"_s) == pid && request.queryValue(u"page"_s) == page;
        }
        return count;
    }

    ThreadReplySheetInputs inputsOf(bool hideSourceQuote = false)
    {
        ThreadReplySheetInputs inputs;
        inputs.tid = kTid;
        inputs.sourceReply.pid = kSource;
        // Agrees with the 25 answers registered in init().
        inputs.sourceReply.replyNum = 25;
        inputs.sourceReply.serverFloorNumber = 1;
        inputs.sourceReply.content = u"<p>被回复的楼层</p>"_s;
        inputs.sourceReply.meta.author.puname = u"剧场老观众"_s;
        inputs.sourceFloorNumber = 1;
        inputs.hideSourceQuote = hideSourceQuote;
        // The sheet gets pointers to members of the test, so it has to be gone before they are;
        // cleanup() sees to it by dropping the window.
        inputs.lightRevision = &m_lights;
        inputs.giftTotalRevision = &m_gifts;
        // Looks the count up at each call, so a change in m_lightCounts shows as soon as a card
        // asks again.
        inputs.lightCountFor = [this](const SingleReplyFloor& reply) {
            return m_lightCounts.value(reply.pid, reply.count);
        };
        return inputs;
    }

    // Opens the sheet; m_closed tells when it has closed.
    ThreadReplySheet* open(ThreadReplySheetInputs inputs)
    {
        // Cleared here, as the object is shared by all tests and an earlier one may have left it
        // true.
        m_closed = false;
        SheetHost* host = threadReplySheet::showThreadReplySheet(
            m_window.get(), m_giftRoutes->context, std::move(inputs));
        if (!host) {
            return nullptr;
        }
        // finished comes when the dialog closes by any path, be it Esc, a click outside or
        // closeSheet().
        connect(host, &QDialog::finished, this, [this] { m_closed = true; });
        return host->findChild<ThreadReplySheet*>();
    }

    // An empty string means that no host or no snack bar is there, so it can be polled while
    // waiting for one.
    static QString snackMessage(const QWidget* context)
    {
        SnackBarHost* host = SnackBarHost::of(context);
        return host && host->currentSnackBar() ? host->currentSnackBar()->message() : QString();
    }

    // Null as long as the lazy column has not made the card, so callers wait for it. The search
    // covers all levels still in the sheet, and the same pid can be an answer on one level and the
    // source on the next: call settled() first after a step.
    static ReplyFloor* card(const ThreadReplySheet* sheet, const QString& pid)
    {
        return sheet->findChild<ReplyFloor*>(u"reply-floor-card-"_s + pid);
    }

    // Asked anew each time, because stepping in or back changes the level view.
    static LazyCardColumn* column(const ThreadReplySheet* sheet)
    {
        return sheet->levelView()->cardColumn();
    }

    // Waits until the level shown is the only one left.
    static bool settled(const ThreadReplySheet* sheet)
    {
        // After a step the old level may live on for a while beside the new one. Until it is gone,
        // card() could find a card of the level being left.
        return QTest::qWaitFor(
            [sheet] { return sheet->findChildren<ReplyChainLevelView*>().size() == 1; },
            kTryHangGuardMs);
    }

    // Scrolls the list to its end once it is laid out taller than the panel.
    static bool scrollToEnd(const ThreadReplySheet* sheet)
    {
        QScrollBar* bar = sheet->levelView()->scrollArea()->verticalScrollBar();
        // While the list does not overflow its maximum is 0, and going to the end would move
        // nothing and trigger no further page.
        if (!QTest::qWaitFor([bar] { return bar->maximum() > 0; }, kTryHangGuardMs)) {
            return false;
        }
        bar->setValue(bar->maximum());
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_forum.start());
        // Off for the whole run, so that steps and closing take effect without waiting;
        // fadesOneLayerAtATime() turns two of them on for itself.
        SheetHost::setAnimationsEnabled(false);
        ReplyQuoteView::setAnimationsEnabled(false);
        ThreadReplySheet::setAnimationsEnabled(false);
    }

    void init()
    {
        m_forum.reset();
        // 25 answers make two pages, 20 and 5, which the paging tests rely on.
        registerThreadRoutes(m_forum.server(), forumHost(),
                             {ThreadPageBuilder(generateReplyChainThread(kTid, 25))});
        m_service = std::make_unique<ThreadReplyService>(m_forum.client());
        m_giftRoutes = std::make_unique<GiftTestEnvironment>(m_forum);
        // Has to be in the context before open() hands that context to the sheet.
        m_giftRoutes->context.provideValue(m_service.get(), u"ThreadReplyService"_s);
        m_lightCounts.clear();
        m_window = showTestWindow(900, 900);
        QVERIFY(m_window);
    }

    void cleanup()
    {
        // Set back here and not in the test that turned them on, since a failed check leaves the
        // test function early.
        SheetHost::setAnimationsEnabled(false);
        ThreadReplySheet::setAnimationsEnabled(false);
        // The window owns the sheets, and these use the context and the service, so it goes first
        // and the service last.
        m_window.reset();
        m_giftRoutes.reset();
        m_service.reset();
    }

    void subtitleShowsTheAuthorOnOneLineThatCannotReorder()
    {
        ThreadReplySheetInputs inputs = inputsOf();
        // Holds a right-to-left override, a line break, a control character and a directional
        // isolate. The line break becomes a space and the other three vanish, which leaves the
        // text expected below.
        inputs.sourceReply.meta.author.puname = u"剧场\u202e老\n观众\u0007\u2066"_s;
        ThreadReplySheet* sheet = open(std::move(inputs));
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QLabel*>(u"thread-reply-sheet-subtitle"_s)->text(),
                 u"#1 · 剧场老 观众 · 25 条回复"_s);
    }

    void stepsIntoSubRepliesAndBack()
    {
        ThreadReplySheet* sheet = open(inputsOf());
        QVERIFY(sheet);
        auto* host = m_window->findChild<SheetHost*>(u"thread-reply-sheet-host"_s);
        QVERIFY(host && host->isVisible());
        const auto* title = sheet->findChild<QLabel*>(u"thread-reply-sheet-title"_s);
        const auto* back = sheet->findChild<QAbstractButton*>(u"thread-reply-sheet-back"_s);
        QCOMPARE(title->text(), u"回复列表"_s);
        // The first level has nothing to go back to.
        QVERIFY(!back->isVisible());
        QVERIFY(sheet->findChild<QScrollArea*>(u"list-"_s + kSource));
        QVERIFY(sheet->findChild<QWidget*>(u"source-"_s + kSource));
        QTRY_VERIFY(card(sheet, kFirstAnswer));
        // The first page; count() is the number of cards the column stands for, whether made yet
        // or not.
        QCOMPARE(column(sheet)->count(), 20);

        // Calls what the card would call on a tap, so the test does not depend on where the button
        // lies.
        card(sheet, kFirstAnswer)->config().onViewRepliesTap();
        QVERIFY(settled(sheet));
        QCOMPARE(title->text(), u"查看回复"_s);
        QVERIFY(back->isVisible());
        QCOMPARE(sheet->levelView()->pid(), kFirstAnswer);
        QTRY_VERIFY(card(sheet, u"90027"_s));
        QCOMPARE(column(sheet)->count(), 2);
        // The source of the level heads it, with the floor number the forum gave.
        QCOMPARE(card(sheet, kFirstAnswer)->shownFloorNumber(), 2);

        // Back (the button), then in again: the level is kept, nothing is asked again.
        QTest::mouseClick(const_cast<QAbstractButton*>(back), Qt::LeftButton);
        // The level changes at once with the click; only the removal of the old view has to be
        // waited for.
        QCOMPARE(sheet->levelView()->pid(), kSource);
        QCOMPARE(title->text(), u"回复列表"_s);
        QVERIFY(settled(sheet));
        QTRY_VERIFY(card(sheet, kFirstAnswer));
        card(sheet, kFirstAnswer)->config().onViewRepliesTap();
        QVERIFY(settled(sheet));
        QCOMPARE(column(sheet)->count(), 2);
        // Two visits, one request: the second was served from the level kept in the sheet.
        QCOMPARE(requestCount(kFirstAnswer), 1);

        // Esc steps back on the second level and closes on the first.
        QTest::keyClick(host, Qt::Key_Escape);
        // Both presses go to the host, which has to let the sheet step back before it closes
        // itself.
        QCOMPARE(sheet->levelView()->pid(), kSource);
        QVERIFY(!m_closed);
        QTest::keyClick(host, Qt::Key_Escape);
        QTRY_VERIFY(m_closed);
    }

    void fadesOneLayerAtATime()
    {
        SheetHost::setAnimationsEnabled(true);
        ThreadReplySheet::setAnimationsEnabled(true);
        // Installed before the sheet opens, so it sees the painting of all fades up to the
        // closing.
        const PainterWarningCounter warnings;
        ThreadReplySheet* sheet = open(inputsOf());
        auto* host = m_window->findChild<SheetHost*>(u"thread-reply-sheet-host"_s);
        // The effect on the host is there while the sheet fades and is removed at the end, so its
        // presence marks a running fade.
        QVERIFY(host && host->graphicsEffect());
        // The sheet fades in; the source section slides in inside it.
        m_window->repaint();
        QTRY_VERIFY(!host->graphicsEffect());
        QTRY_VERIFY(card(sheet, kFirstAnswer));

        // A level's section fades by itself, until the sheet starts to fade out. The level is
        // loaded first, so that no answer is left on its way when the sheet closes.
        card(sheet, kFirstAnswer)->config().onViewRepliesTap();
        QTRY_VERIFY(card(sheet, u"90027"_s));
        // Back and in again: this time the level is already loaded, and its fade can be caught
        // with no request under way.
        QVERIFY(sheet->stepBack());
        QVERIFY(settled(sheet));
        QTRY_VERIFY(card(sheet, kFirstAnswer));
        card(sheet, kFirstAnswer)->config().onViewRepliesTap();
        // Delivers posted events without running the event loop, so the section is shown but its
        // fade has not run to its end.
        QCoreApplication::sendPostedEvents();
        auto* section = sheet->findChild<QWidget*>(u"source-"_s + kFirstAnswer);
        QVERIFY(section && section->isVisible());
        QVERIFY(section->findChild<QGraphicsOpacityEffect*>());
        m_window->repaint();
        sheet->closeSheet();
        // The fade of the section must be dropped in the same step in which that of the host
        // begins. Otherwise the repaint below would paint an effect inside an effect and the
        // counter would rise.
        QVERIFY(host->graphicsEffect());
        QVERIFY(!section->findChild<QGraphicsOpacityEffect*>());
        m_window->repaint();
        QTRY_VERIFY(m_closed);
        QCOMPARE(warnings.count(), 0);
    }

    void tapOnTheFreeAreaCloses()
    {
        // Guarded, as the sheet is destroyed in the course of this test.
        QPointer<ThreadReplySheet> sheet = open(inputsOf());
        auto* host = m_window->findChild<SheetHost*>(u"thread-reply-sheet-host"_s);
        QVERIFY(host);
        QTRY_VERIFY(card(sheet, kFirstAnswer));
        const QWidget* panel = host->findChild<QWidget*>(u"thread-reply-sheet"_s);
        QCOMPARE(panel->height(),
                 ReplyChainSheetDrag::panelHeight(ReplyChainSheetDrag::kRestFraction, 900));
        // The panel is narrower than the window of 900.
        QCOMPARE(panel->width(), 720);
        QCOMPARE(panel->geometry().bottom(), host->height() - 1);
        // x 450 is the middle, so the click is outside only by its height: at y 20 it is above the
        // panel, as even a panel of 0.96 would leave 36 of 900 free.
        QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(450, 20));
        QTRY_VERIFY(m_closed);
        // A wait of its own: the dialog reports that it finished before its widgets are destroyed.
        QTRY_VERIFY(!sheet);
    }

    void replyingClosesTheSheetFirst()
    {
        ThreadReplySheetInputs inputs = inputsOf();
        QString repliedTo;
        bool closedBefore = false;
        inputs.onReply = [&](const SingleReplyFloor& reply) {
            repliedTo = reply.pid;
            // Read inside the callback, at the moment of the reply. A host that still exists but
            // is hidden counts as closed.
            closedBefore =
                !m_window->findChild<SheetHost*>(u"thread-reply-sheet-host"_s) ||
                !m_window->findChild<SheetHost*>(u"thread-reply-sheet-host"_s)->isVisible();
        };
        ThreadReplySheet* sheet = open(std::move(inputs));
        QTRY_VERIFY(card(sheet, kFirstAnswer));
        card(sheet, kFirstAnswer)->config().onReplyTap();
        // The callback does not run within the tap, since the sheet closes first.
        QTRY_COMPARE(repliedTo, kFirstAnswer);
        QVERIFY(closedBefore);
        QTRY_VERIFY(m_closed);
    }

    void furtherPageNearTheEnd()
    {
        ThreadReplySheet* sheet = open(inputsOf());
        QTRY_COMPARE(column(sheet)->count(), 20);
        // Loading the first page must not ask for the second before the reader scrolls.
        QCOMPARE(requestCount(kSource, u"2"_s), 0);
        QVERIFY(scrollToEnd(sheet));
        QTRY_COMPARE(column(sheet)->count(), 25);
        QCOMPARE(requestCount(kSource, u"2"_s), 1);
        // The last page: scrolling to the end again asks for nothing.
        sheet->levelView()->scrollArea()->verticalScrollBar()->setValue(0);
        // The bar was moved to the top first, because setting a scroll bar to the value it already
        // has signals no change.
        QVERIFY(scrollToEnd(sheet));
        // One turn of the event loop, so that work queued by the scrolling runs before the
        // requests are counted.
        QTest::qWait(0);
        QCOMPARE(requestCount(kSource, u"2"_s), 1);
        QVERIFY(!sheet->levelView()->footer()->retryButton()->isVisible());
    }

    void firstPageFailureThenRetry()
    {
        // Queued before the sheet opens, since opening asks for the first page. It is used up by
        // that request, and the retry gets the answer of the registered route.
        m_forum.server().queueResponses("GET", forumHost(), kReplyPath,
                                        FakeHttpResponse::json("{}", 502));
        ThreadReplySheet* sheet = open(inputsOf());
        auto* error = sheet->findChild<StatePanel*>(u"thread-reply-sheet-error"_s);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->titleLabel()->text(), u"加载失败"_s);
        QVERIFY(error->messageLabel()->text().contains(u"加载回复列表失败。"_s));
        QCOMPARE(error->actionButton()->text(), u"重新加载"_s);

        QTest::mouseClick(error->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(column(sheet)->count(), 20);
        QVERIFY(!error->isVisible());
        QVERIFY(card(sheet, kFirstAnswer));
    }

    void furtherPageFailureShowsRetryInTheFooter()
    {
        ThreadReplySheet* sheet = open(inputsOf());
        QTRY_COMPARE(column(sheet)->count(), 20);
        // Queued after the first page has come, so it meets the request for the second. The
        // failure is told by the code in the body.
        m_forum.server().queueResponses("GET", forumHost(), kReplyPath,
                                        FakeHttpResponse::json(R"({"code":500,"message":"忙"})"));
        QVERIFY(scrollToEnd(sheet));
        InlineStateRow* footer = sheet->levelView()->footer();
        QTRY_VERIFY(footer->retryButton()->isVisible());
        QCOMPARE(footer->titleLabel()->text(), u"继续加载失败"_s);
        // A failed further page leaves the answers already loaded in place.
        QCOMPARE(column(sheet)->count(), 20);

        QTest::mouseClick(footer->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(column(sheet)->count(), 25);
        QVERIFY(!footer->retryButton()->isVisible());
        // The failed request and the retry.
        QCOMPARE(requestCount(kSource, u"2"_s), 2);
    }

    void sourceQuote_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::newRow("shown") << false;
        QTest::newRow("hidden") << true;
    }
    void sourceQuote()
    {
        QFETCH(bool, hide);
        ThreadReplySheet* sheet = open(inputsOf(hide));
        QTRY_VERIFY(card(sheet, kFirstAnswer));
        // The answers of the source quote it.
        QCOMPARE(card(sheet, kFirstAnswer)->quoteView() == nullptr, hide);
        // On the next level, a reply quoting that level's source.
        card(sheet, kFirstAnswer)->config().onViewRepliesTap();
        // Without this the old level could still be there while the quote of the new one is read.
        QVERIFY(settled(sheet));
        QTRY_VERIFY(card(sheet, u"90027"_s));
        QCOMPARE(card(sheet, u"90027"_s)->quoteView() == nullptr, hide);
    }

    void revisionUpdatesCardsInPlace()
    {
        ThreadReplySheet* sheet = open(inputsOf());
        QTRY_VERIFY(card(sheet, kFirstAnswer));
        ReplyFloor* floor = card(sheet, kFirstAnswer);
        // Guarded, so a body rebuilt by the updates would be noticed as null.
        const QPointer<PelorandHtmlWidget> body = floor->postBody();
        const int before = floor->shownLightCount();
        m_lightCounts.insert(kFirstAnswer, before + 5);
        // The new number alone changes nothing on screen; the card reads it when the revision
        // moves.
        QCOMPARE(floor->shownLightCount(), before);
        m_lights.bump();
        QCOMPARE(floor->shownLightCount(), before + 5);
        m_lightCounts.insert(kFirstAnswer, 1);
        // The gift revision makes the card read the light count again too, and a lower number is
        // taken over like a higher one.
        m_gifts.bump();
        QCOMPARE(floor->shownLightCount(), 1);
        // Same card and same body as before: the updates went into the existing widgets.
        QCOMPARE(card(sheet, kFirstAnswer), floor);
        QVERIFY(body);
        QCOMPARE(floor->postBody(), body.data());
    }

    void giftFromACard_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::newRow("opens the gift sheet") << QString();
        QTest::newRow("refused catalogue") << u"礼物服务维护中"_s;
    }
    void giftFromACard()
    {
        QFETCH(QString, refusal);
        // Set before the tap, as the catalogue is asked for when the gift button is used. An empty
        // refusal lets it through.
        m_giftRoutes->state->catalogueRefusal = refusal;
        ThreadReplySheet* sheet = open(inputsOf());
        QTRY_VERIFY(card(sheet, kFirstAnswer));
        card(sheet, kFirstAnswer)->config().onGiftTap();
        // This row ends here; what follows belongs to the refused catalogue.
        if (refusal.isEmpty()) {
            QTRY_VERIFY(m_window->findChild<SheetHost*>(u"reply-gift-sheet-host"_s));
            return;
        }
        // The sentence shows over the reply chain sheet, which stays open.
        QTRY_COMPARE(snackMessage(sheet), refusal);
        QVERIFY(!m_window->findChild<SheetHost*>(u"reply-gift-sheet-host"_s));
        QVERIFY(!m_closed);
    }

    void giftGoesInTheNameOfWhoeverIsSignedInWhenSent()
    {
        // A local, while the context keeps a pointer to its identity; the window is therefore
        // dropped by hand at the end of the test, before this object goes.
        LoginSessionFixture login(m_forum.endpoints());
        login.signIn(u"12345678|x"_s);
        m_giftRoutes->context.provideNotifying(&login.identity, u"CurrentUserIdentityController"_s);
        ThreadReplySheet* sheet = open(inputsOf());
        QTRY_VERIFY(card(sheet, kFirstAnswer));
        card(sheet, kFirstAnswer)->config().onGiftTap();
        QWidget* tile = nullptr;
        // The macro evaluates the expression again on every try, so the assignment inside it
        // refreshes tile until the gift appears.
        QTRY_VERIFY((tile = m_window->findChild<QWidget*>(u"reply-gift-item-1"_s)) &&
                    tile->isVisible());

        // Another user signs in while the gift sheet is open.
        login.signIn(u"55555555|x"_s);
        // Waits until the change has reached the identity; a click before that would send the gift
        // in the name of the first user.
        QTRY_COMPARE(login.identity.identity().puid, std::optional(u"55555555"_s));
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_COMPARE(m_forum.server().findRequests(giftTest::kApiHost, giftTest::kGivePath).size(),
                     1);
        const QByteArray body =
            m_forum.server().findRequests(giftTest::kApiHost, giftTest::kGivePath).first().body;
        // The sheet was opened under 12345678, so an identity remembered at opening would fail
        // here.
        QVERIFY2(body.contains("\"givePuid\":\"55555555\""), body.constData());
        // The gift and the balance after it end; the sheets go before the identity they read.
        QTRY_VERIFY(!m_window->findChild<ReplyGiftSheetView*>()->isBusy());
        m_window.reset();
    }

    void snapTarget_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<double>("target");
        // Negative velocity points up. From 700 on either way it is a fling and goes to the end of
        // the range, past the rest height of 0.85.
        QTest::newRow("fling up") << 0.3 << -700.0 << 0.96;
        QTest::newRow("fling down") << 0.9 << 700.0 << 0.18;
        QTest::newRow("slow at 0.5") << 0.5 << 0.0 << 0.18;
        QTest::newRow("slow at 0.6") << 0.6 << 100.0 << 0.85;
        QTest::newRow("slow at 0.92") << 0.92 << -100.0 << 0.96;
        // The middle between 0.18 and 0.85 goes to the lower height, while 0.905, the middle
        // between 0.85 and 0.96, goes to the upper one. Slow drags elsewhere go to the nearest of
        // the three.
        QTest::newRow("exactly 0.515") << 0.515 << 0.0 << 0.18;
        QTest::newRow("exactly 0.905") << 0.905 << 0.0 << 0.96;
        // One short of a fling, so the nearest height decides: 0.6 is closer to 0.85 than to 0.18.
        QTest::newRow("just under fling up") << 0.6 << -699.0 << 0.85;
    }
    void snapTarget()
    {
        QFETCH(double, fraction);
        QFETCH(double, velocity);
        QFETCH(double, target);
        QCOMPARE(ReplyChainSheetDrag::snapTarget(fraction, velocity), target);
    }

    void dragFollowsThePointerWithinBounds()
    {
        ReplyChainSheetDrag drag;
        QCOMPARE(drag.heightFraction(), 0.85);
        drag.start();
        // Down by 100 of 1000: lower.
        QVERIFY(drag.update(100, 1000));
        // 100 of 1000 is a tenth, taken from 0.85 because downward movement makes the panel lower.
        QCOMPARE(drag.heightFraction(), 0.75);
        // The result tells whether the height changed. No movement gives false, and so does an
        // available height of 0, by which nothing could be divided.
        QVERIFY(!drag.update(0, 1000));
        QVERIFY(!drag.update(50, 0));
        QVERIFY(drag.update(-1000, 1000));
        // A full height upward would give 1.75; the upper bound holds it at 0.96.
        QCOMPARE(drag.heightFraction(), 0.96);
        // Without velocity the drag ends at the nearest height, which is where it stands.
        QCOMPARE(drag.end(0), 0.96);
        QVERIFY(!drag.isDragging());

        drag.start();
        drag.update(2000, 1000);
        // Two full heights downward would be below zero; the lower bound is 0.18.
        QCOMPARE(drag.heightFraction(), 0.18);
        drag.cancel();
        // Cancelling leaves the height where the drag had brought it and does not go back to its
        // start.
        QCOMPARE(drag.heightFraction(), 0.18);
        // panelHeight() applies the lower bound too: 0.1 is raised to 0.18, so 180 pixels and not
        // 100.
        QCOMPARE(ReplyChainSheetDrag::panelHeight(0.1, 1000), 180);
        QCOMPARE(ReplyChainSheetDrag::panelHeight(0.85, 1000), 850);
    }
};

QTEST_MAIN(TestThreadReplySheet)
#include "test_thread_reply_sheet.moc"
