/*
 * Drives the private message conversation page through a fake forum: a test fills in a
 * conversation, opens its route, waits for the asynchronous load and then reads the widgets, the
 * view model and the requests the fake received. ConversationApp holds what most tests share, and
 * each test builds its own, so conversations do not carry over. What the forum should answer is
 * set up before the page is opened, unless the test is about a later request. Loading, layout and
 * sending finish in the event loop, so results are polled with the QTRY macros; plain checks
 * follow once the state is settled.
 */
#include "pages/message/private_message_detail_page.h"
#include "pages/message/private_message_detail_widget.h"
#include "support/fake_answer_gate.h"
#include "support/fake_image_routes.h"
#include "support/fake_message_routes.h"
#include "support/held_composer_media.h"
#include "support/ui/app_router_harness.h"
#include "theme/app_style_sheet.h"
#include "theme/app_theme.h"
#include "utils/detach.h"
#include "viewModels/message/private_message_detail_view_model.h"
#include "widgets/common/floating_snack_bar.h"
#include "widgets/common/image_strip.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/common/rounded_cover_image.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/private_message/private_message_body.h"
#include "widgets/private_message/private_message_bubble.h"
#include "widgets/private_message/private_message_composer_bar.h"
#include "widgets/private_message/private_message_conversation_header.h"
#include "widgets/private_message/private_message_history_status_card.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// The other side of the conversation: the id in the route and the sender of messages that are not
// ours.
constexpr qint64 kPeer = 2201;
constexpr qint64 kMe = 1; // AppRouterHarness::signIn's user
// Nine in the morning local time, so that adding minutes stays within the day and adding 86400
// seconds lands on the next one. The day dividers depend on this.
const qint64 kDay = QDateTime(QDate(2025, 6, 1), QTime(9, 0)).toSecsSinceEpoch();

// The messages app over the harness: the fake forum's conversation routes, signed in.
struct ConversationApp {
    // Members are initialised in the order they are declared, so this one clears the routes and
    // recorded requests before the harness below is built. Moved after app, it would run once the
    // harness had been set up; left out, requests of an earlier test could be counted by
    // findRequests.
    struct FreshForum {
        FreshForum()
        {
            webTestForum().clearRoutes();
            webTestForum().clearRequests();
        }
    } fresh;
    AppRouterHarness app{QSize(900, 640), true};
    std::shared_ptr<FakeMessageState> state;

    // The routes are in place before signing in, and the fake's login id is set to the same user,
    // so that messages added with kMe count as our own.
    ConversationApp()
    {
        state = registerFakeMessageRoutes(app.forum, app.endpoints);
        state->loginPuid = kMe;
        app.signIn();
    }

    // Adds the one conversation with kPeer and returns a reference into the state's list. Adding
    // another conversation may move the elements, so a reference taken earlier should not be used
    // after that.
    FakeMessageState::Conversation& conversation(qint64 isSystem = 0, qint64 isban = 0)
    {
        FakeMessageState::Conversation value;
        value.sid = 7001;
        value.puid = kPeer;
        value.nickName = u"对方"_s;
        value.isSystem = isSystem;
        value.isban = isban;
        state->conversations.append(value);
        return state->conversations.last();
    }

    // Goes through the router as the program does. The title in the query is what the header can
    // show before the forum has named the peer; it differs from the nickname so a test can tell
    // which one is used. The page is returned while its first request may still be running, so
    // callers wait for loaded() or for bubbles.
    PrivateMessageDetailPage* open()
    {
        app.router->go(u"/messages/%1?title=路由标题"_s.arg(kPeer));
        return app.shownWidget<PrivateMessageDetailPage>(u"private-message-detail-page"_s);
    }

    // Searches the widget tree anew at each call, because loading and sending change the bubbles.
    // The order is that of the object tree and hidden bubbles are included, so a test that needs a
    // certain one among several picks it by pmid or visibility.
    QList<PrivateMessageBubble*> bubbles() const
    {
        return app.window->findChildren<PrivateMessageBubble*>();
    }
};

// Both conditions matter: a request that failed also ends the loading, which is why
// failedFirstPage waits for isLoading alone, and during a reload a detail may already be there.
bool loaded(PrivateMessageDetailPage* page)
{
    return page->viewModel().detail().has_value() && !page->viewModel().isLoading();
}

// The room above the header's first row and below its last one.
std::pair<int, int> headerRoom(const PrivateMessageConversationHeader* header)
{
    // Starts from the opposite edges so that min and max close in on the visible children. In a
    // header 92 high with children from y 14 to y 78 the result is {14, 14}; without a visible
    // child both values are the full height.
    int top = header->height();
    int bottom = 0;
    for (const QWidget* child : header->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) {
            top = std::min(top, child->y());
            // QRect::bottom() is the last row inside the rectangle, so the edge is one further: y
            // 10 and height 20 give bottom 29 and edge 30.
            bottom = std::max(bottom, child->geometry().bottom() + 1);
        }
    }
    return {top, header->height() - bottom};
}

// Where a widget stands in the viewport at each paint of the viewport, with the number of
// messages loaded then.
class PaintedPlaces final : public QObject {
public:
    // The filter sees a paint event before the viewport handles it, so a place is noted for each
    // frame about to be drawn, including ones a check after the fact would miss. Qt drops the
    // filter when this object is destroyed.
    PaintedPlaces(QWidget* viewport, QWidget* watched, const PrivateMessageDetailViewModel& model)
        : m_viewport(viewport)
        , m_watched(watched)
        , m_model(model)
    {
        viewport->installEventFilter(this);
    }

    // Pairs of the number of messages loaded and the watched widget's y in the viewport, in the
    // order of painting.
    QList<std::pair<qsizetype, int>> places;

protected:
    // Only records and then passes the event on, so painting goes ahead as usual. The model must
    // already have a detail when this is installed, since it is dereferenced without a check.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == m_viewport && event->type() == QEvent::Paint && m_watched) {
            places.append({m_model.detail()->pmDetailList.size(),
                           m_watched->mapTo(m_viewport, QPoint(0, 0)).y()});
        }
        return QObject::eventFilter(object, event);
    }

private:
    QWidget* m_viewport;
    // Becomes null if the card is deleted, after which paints are no longer recorded instead of
    // reading a dead widget.
    QPointer<QWidget> m_watched;
    const PrivateMessageDetailViewModel& m_model;
};

// Searches all widgets of the application, so it does not matter which parent the bar has. Gives
// an empty string when no bar is visible, which the tests also use to check that nothing was
// announced.
QString snackText()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* bar = qobject_cast<FloatingSnackBar*>(widget); bar && bar->isVisible()) {
            return bar->message();
        }
    }
    return {};
}

} // namespace

class TestPrivateMessageDetailPage final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Under the program's style sheet (which gives text fields a border, padding and a larger
    // font) the field draws no border of its own inside the bar's box, still shows a whole
    // line, and grows with the draft up to four lines.
    void theFieldShowsWholeLinesUnderTheStyleSheet()
    {
        PrivateMessageComposerBar bar;
        bar.setStyleSheet(buildAppStyleSheet(buildAppTheme({}, Brightness::light)));
        bar.resize(480, 120);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QPlainTextEdit* field = bar.field();
        QCOMPARE(field->frameWidth(), 0);
        field->setFocus();
        // Checked again with the focus, since a style sheet may give a focused field a different
        // frame.
        QCOMPARE(field->frameWidth(), 0);
        // Measured from the field's font once the bar is shown, because the style sheet changes
        // that font. With a spacing of 20, one line must give a viewport of 20 to 39, and six
        // lines one of 80 to 99.
        const int line = QFontMetrics(field->font()).lineSpacing();
        QTRY_VERIFY(field->viewport()->height() >= line);
        QVERIFY(field->viewport()->height() < 2 * line);
        field->setPlainText(u"一\n二\n三"_s);
        QTRY_VERIFY(field->viewport()->height() >= 3 * line);
        // Six lines are more than the limit, so the height has to stop at four and the rest is
        // reached by scrolling.
        field->setPlainText(u"一\n二\n三\n四\n五\n六"_s);
        QTRY_VERIFY(field->viewport()->height() >= 4 * line);
        QVERIFY(field->viewport()->height() < 5 * line);
    }

    void showsMessagesByDayWithSidesAndHeader()
    {
        ConversationApp messages;
        auto& conversation = messages.conversation();
        conversation.interval = 30;
        messages.state->addMessage(conversation, kPeer, u"第一天"_s, kDay);
        messages.state->addMessage(conversation, kMe, u"<p>我的回复</p>"_s, kDay + 60);
        messages.state->addMessage(conversation, kPeer, u"第二天"_s, kDay + 86400);
        auto* page = messages.open();
        QVERIFY(page);
        QTRY_VERIFY(loaded(page));
        QTRY_COMPARE(messages.bubbles().size(), 3);

        PrivateMessageDetailWidget* body = page->body();
        // Two dividers and three messages: divider, message, message, divider, message. The second
        // day's divider is therefore entry 3.
        QCOMPARE(body->entries().size(), 5);
        QVERIFY(std::holds_alternative<privateMessageConversation::DateDividerEntry>(
            body->entries().at(3)));
        auto* header = body->header();
        QCOMPARE(header->values().title, u"对方"_s);
        QCOMPARE(header->metaText(), u"共 3 条消息 · 发信间隔 30s"_s);
        // The height without badges; bannersSayWhyNothingCanBeSent expects 122 with a row of them.
        QCOMPARE(header->extent(), 92);
        const auto [above, below] = headerRoom(header);
        QVERIFY(std::abs(above - below) <= 1);
        // A time line belongs to the bubble under it: it stands nearer to it than to the one
        // above.
        QWidget* viewport = body->scrollArea()->viewport();
        const auto yOf = [viewport](const QWidget* widget) {
            return widget->mapTo(viewport, QPoint(0, 0)).y();
        };
        // The cards stand in the order of the entries, so 1 and 2 are the two messages of the
        // first day, with no divider between them to widen the gap.
        const QList<QWidget*> cards = body->entryColumn()->cards();
        auto* upper = qobject_cast<PrivateMessageBubble*>(cards.at(1));
        auto* lower = qobject_cast<PrivateMessageBubble*>(cards.at(2));
        QVERIFY(upper && lower);
        const auto* time = lower->findChild<QWidget*>(u"private-message-bubble-time"_s);
        const auto* frame = lower->findChild<QWidget*>(u"private-message-bubble-frame"_s);
        // One line, as high as the label.
        const int textTop = yOf(time);
        const int textBottom = textTop + time->height();
        // All positions are taken in viewport coordinates, as the widgets have different parents.
        // If the upper bubble ends at 100, the time runs from 120 to 136 and the frame starts at
        // 144, the gaps are 20 and 8, and 20 is at least twice 8.
        const int gapAbove = textTop - (yOf(upper) + upper->height());
        const int gapBelow = yOf(frame) - textBottom;
        QVERIFY2(gapAbove >= 2 * gapBelow,
                 qPrintable(u"%1 above, %2 below"_s.arg(gapAbove).arg(gapBelow)));
        for (PrivateMessageBubble* bubble : messages.bubbles()) {
            QCOMPARE(bubble->mine(), bubble->message().puid == kMe);
            // Own avatars stand after the bubble, the other side's before it.
            const int avatarX = bubble->avatar()->x();
            QCOMPARE(avatarX > bubble->width() / 2, bubble->mine());
            QCOMPARE(bubble->avatar()->isTappable(), !bubble->mine());
        }
        // Three messages fit in the first page, so there is nothing older to load.
        QCOMPARE(body->statusCard()->title(), u"已经到最早消息"_s);
        QVERIFY(body->composer());
        QVERIFY(!body->unavailableBanner());
    }

    // The older page comes above the top message in view, which no frame shows moved: also
    // when the older messages join the day of the ones in view, whose divider then stands
    // above them.
    void olderPageKeepsTheTopMessageInPlace()
    {
        ConversationApp messages;
        auto& conversation = messages.conversation();
        // The filler repeats 0, 6, 12 or 18 times, so cards differ in height and a wrong guess at
        // one would show as a shift. The first page holds messages 15 to 24, all of the second
        // day. The older page brings 5 to 14, of which 8 to 14 join that day and 5 to 7 belong to
        // the first.
        for (int i = 0; i < 25; ++i) {
            messages.state->addMessage(conversation, i % 2 ? kMe : kPeer,
                                       u"消息 %1 "_s.arg(i) +
                                           u"很长的一句话。"_s.repeated(i % 4 * 6),
                                       kDay + (i < 8 ? 0 : 86400) + i * 60);
        }
        auto* page = messages.open();
        QTRY_VERIFY(loaded(page));
        QScrollBar* bar = page->body()->scrollArea()->verticalScrollBar();
        // The first page opens at its newest message.
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
        QCOMPARE(page->viewModel().detail()->pmDetailList.size(), 10);

        // Near the top: the next older page loads once, and the message at the top stays put.
        bar->setValue(bar->minimum() + 200);
        // Lets pending layout work run, so that the cards at the new position are there to choose
        // from.
        QTest::qWait(0);
        QWidget* viewport = page->body()->scrollArea()->viewport();
        QWidget* anchor = nullptr;
        // Takes the first visible card whose top edge is inside the viewport. It must be a bubble:
        // the day's divider moves up when older messages of the same day arrive.
        for (QWidget* card : page->body()->entryColumn()->cards()) {
            if (card->isVisible() && card->mapTo(viewport, QPoint(0, 0)).y() >= 0) {
                anchor = card;
                break;
            }
        }
        QVERIFY(qobject_cast<PrivateMessageBubble*>(anchor));
        const QPointer<QWidget> kept = anchor;
        PaintedPlaces painted(viewport, anchor, page->viewModel());
        bar->setValue(40);
        // Read after the scroll and before events are handled again, so this is where the frames
        // painted from now on should show the message.
        const int before = anchor->mapTo(viewport, QPoint(0, 0)).y();
        QTRY_COMPARE(page->viewModel().detail()->pmDetailList.size(), 20);
        QTRY_VERIFY(!page->viewModel().isLoadingMore());
        // ... and stays there once the cards around it are made.
        QTRY_VERIFY(std::any_of(painted.places.cbegin(), painted.places.cend(),
                                [](const auto& place) { return place.first == 20; }));
        QTest::qWait(20);
        // The same widget has to survive the load; a replacement at the same place would leave
        // this pointer null or hidden.
        QVERIFY(kept && kept->isVisible());
        QCOMPARE(kept->mapTo(viewport, QPoint(0, 0)).y(), before);
        // Here loaded is the message count of the pair and hides the function of that name.
        for (const auto& [loaded, y] : std::as_const(painted.places)) {
            QCOMPARE(y, before);
        }
        // One request for the first page and one for the older page, although the bar was moved
        // towards the top twice.
        QCOMPARE(
            messages.app.forum.findRequests({}, u"/pcmapi/pc/space/v1/pm/getPmDetail"_s).size(), 2);
    }

    void sendingText()
    {
        ConversationApp messages;
        auto& conversation = messages.conversation();
        messages.state->addMessage(conversation, kPeer, u"你好"_s, kDay);
        auto* page = messages.open();
        QTRY_VERIFY(loaded(page));
        PrivateMessageComposerBar* composer = page->body()->composer();
        QVERIFY(composer);
        QVERIFY(!composer->sendButton()->isEnabled());
        // The blanks at both ends and the line break make this a draft that is not empty; an empty
        // one leaves the button disabled, as checked above.
        composer->field()->setPlainText(u"  回信\n第二行 "_s);
        QVERIFY(composer->sendButton()->isEnabled());
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(messages.state->sentBodies.size(), 1);
        // The composer is asked for again, so the check does not rely on the same bar surviving
        // the send.
        QTRY_VERIFY(page->body()->composer()->draft().isEmpty());
        QTRY_COMPARE(messages.bubbles().size(), 2);
        QVERIFY(snackText().isEmpty());

        // A refused send keeps the draft and says why.
        messages.state->failNext(
            FakeMessageState::sendRoute,
            FakeHttpResponse::json(Json{{"code", 0}, {"msg", "当前会话不可发信。"}}));
        page->body()->composer()->field()->setPlainText(u"再来"_s);
        QTest::mouseClick(page->body()->composer()->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), u"当前会话不可发信。"_s);
        QCOMPARE(page->body()->composer()->draft(), u"再来"_s);
    }

    // A sent picture gets its height only once it has loaded: the list follows the end of
    // the conversation until then, so the new picture shows whole.
    void theListFollowsASentPictureToItsBottom()
    {
        ConversationApp messages;
        const FakeImageRoutes images =
            registerFakeImageRoutes(messages.app.forum, messages.app.endpoints.forumDomain);
        auto& conversation = messages.conversation();
        // Nine messages fit in one page, and the sent one makes the ten bubbles expected below.
        for (int i = 0; i < 9; ++i) {
            messages.state->addMessage(conversation, i % 2 ? kMe : kPeer,
                                       u"消息 %1 "_s.arg(i) + u"说了很多话。"_s.repeated(8),
                                       kDay + i * 60);
        }
        auto* page = messages.open();
        QTRY_VERIFY(loaded(page));
        QScrollBar* bar = page->body()->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());

        PrivateMessageComposerBar* composer = page->body()->composer();
        // The draft is markup naming a picture whose answer is held back by stallGate, so the
        // bubble appears before its picture does.
        composer->field()->setPlainText(
            u"<img src=\"%1\"/>"_s.arg(images.url(u"/stalled.png"_s).toString()));
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(messages.state->sentBodies.size(), 1);
        QTRY_COMPARE(messages.bubbles().size(), 10);
        QTRY_VERIFY(bar->value() == bar->maximum());
        // Taken while the picture is still held, so the growth checked after the release comes
        // from the picture. The margin of 100 keeps small layout changes from passing for it.
        const int maximumBefore = bar->maximum();

        images.stallGate->release();
        QTRY_VERIFY(bar->maximum() > maximumBefore + 100);
        QTRY_COMPARE(bar->value(), bar->maximum());
        QWidget* viewport = page->body()->scrollArea()->viewport();
        PrivateMessageBubble* newest = nullptr;
        // The highest pmid marks the message just sent, as the order of bubbles() says nothing
        // about age.
        for (PrivateMessageBubble* bubble : messages.bubbles()) {
            if (!newest || bubble->message().pmid > newest->message().pmid) {
                newest = bubble;
            }
        }
        QVERIFY(newest && newest->isVisible());
        QVERIFY(newest->mapTo(viewport, QPoint(0, newest->height())).y() <= viewport->height());

        // The reader's own scrolling ends the following.
        QTest::keyClick(page->body()->scrollArea(), Qt::Key_PageUp);
        QTRY_VERIFY(bar->value() < bar->maximum());
        const int readerAt = bar->value();
        QTest::qWait(0);
        QCOMPARE(bar->value(), readerAt);
        // Locals are destroyed in reverse order, so the images would go before the app. Closing
        // the pages here ends them while both still exist.
        messages.app.closePages();
    }

    // A card without text is as wide as its picture strip wants, and the picture shows whole.
    void aCardOnlyMessageIsSizedToItsStrip()
    {
        ConversationApp messages;
        auto& conversation = messages.conversation();
        // The empty text leaves the card as the only content. The returned value is a copy; the
        // card is added to the stored message below, before the page asks for it.
        Json message = messages.state->addMessage(conversation, kPeer, QString(), kDay);
        Json card;
        card["title"] = "分享的帖子";
        card["images"] = Json::array({Json{{"url", "http://pic.vizu.test/gen/png/w_640_h_480"},
                                           {"height", 480},
                                           {"width", 640},
                                           {"isGif", 0}}});
        card["videos"] = nullptr;
        card["intro"] = "";
        card["redirection"] = Json{{"url", "https://bbs.vizu.test/1.html"}, {"text", "查看"}};
        conversation.messages.last()["cardPm"] = card;
        auto* page = messages.open();
        QTRY_COMPARE(messages.bubbles().size(), 1);
        auto* strip =
            messages.bubbles().first()->findChild<ImageStrip*>(u"private-message-card-strip"_s);
        QVERIFY(strip);
        QTRY_VERIFY(strip->width() > 0);
        // The hint is the width the strip asks for. A bubble sized by its missing text would be
        // narrower and cut the picture.
        QVERIFY2(strip->width() >= strip->sizeHint().width(),
                 qPrintable(u"strip %1 wide"_s.arg(strip->width())));
        auto* tile = strip->findChild<QWidget*>(u"image-strip-tile-0"_s);
        QVERIFY(tile);
        // right() is the last column inside the tile, so in a strip 320 wide a tile ending at 319
        // still fits.
        QVERIFY(tile->geometry().right() < strip->width());
        Q_UNUSED(message);
        Q_UNUSED(page);
    }

    // A reload that brings a message again with other content shows the new content.
    void aChangedMessageIsDrawnAgain()
    {
        ConversationApp messages;
        auto& conversation = messages.conversation();
        const qint64 pmid =
            messages.state->addMessage(conversation, kPeer, u"旧的内容"_s, kDay)["pmid"];
        auto* page = messages.open();
        QTRY_COMPARE(messages.bubbles().size(), 1);
        QCOMPARE(messages.bubbles().first()->message().content, u"旧的内容"_s);
        // Changes the forum's stored message under the same pmid, so the page shows the old text
        // until it reloads.
        messages.state->conversation(kPeer)->messages.first()["content"] = "新的内容";
        detach(page->viewModel().refresh(), page, u"reload the conversation"_s);
        // Looks the bubbles up at each try, since the reload may replace the widget. It asks for a
        // visible one with the same pmid and the new text, so a hidden leftover does not count.
        const auto drawnAgain = [&messages, pmid] {
            const QList<PrivateMessageBubble*> bubbles = messages.bubbles();
            return std::any_of(bubbles.cbegin(), bubbles.cend(), [pmid](auto* bubble) {
                return bubble->isVisible() && bubble->message().pmid == pmid &&
                       bubble->message().content == u"新的内容"_s;
            });
        };
        QTRY_VERIFY(drawnAgain());
    }

    // While the first page is on its way the header tells so instead of a count of 0.
    void theHeaderTellsTheFirstPageIsLoading()
    {
        ConversationApp messages;
        messages.state->addMessage(messages.conversation(), kPeer, u"你好"_s, kDay);
        // Held before the page opens; otherwise the answer could arrive before the loading text is
        // read.
        const auto gate = messages.state->holdNext(FakeMessageState::detailRoute);
        auto* page = messages.open();
        QVERIFY(page->viewModel().isLoading());
        QCOMPARE(page->body()->header()->metaText(), PrivateMessageConversationHeader::loadingText);
        gate->release();
        QTRY_VERIFY(loaded(page));
        QCOMPARE(page->body()->header()->metaText(), u"共 1 条消息"_s);
    }

    void cancelledPictureShowsNothing()
    {
        ConversationApp messages;
        auto picker = std::make_shared<HeldImagePicker>();
        // Provided before the page is opened. The context gets a plain pointer, so the picker has
        // to outlive the pages, which closePages at the end takes care of.
        messages.app.context.provideValue<ComposerImagePickerService>(
            picker.get(), u"ComposerImagePickerService"_s);
        messages.state->addMessage(messages.conversation(), kPeer, u"你好"_s, kDay);
        auto* page = messages.open();
        QTRY_VERIFY(loaded(page));
        QTest::mouseClick(page->body()->composer()->imageButton(), Qt::LeftButton);
        QTRY_COMPARE(picker->calls.size(), 1);
        picker->cancel();
        // A cancelled pick has to return the send operation to none; otherwise the page would go
        // on as if a picture were being sent.
        QTRY_COMPARE(page->viewModel().sendOperation(), PrivateMessageSendOperation::none);
        // One more turn of the event loop gives a late snack bar the chance to appear before its
        // absence is checked.
        QTest::qWait(0);
        QVERIFY(snackText().isEmpty());
        QVERIFY(messages.state->sentBodies.isEmpty());
        messages.app.closePages();
    }

    void bannersSayWhyNothingCanBeSent_data()
    {
        QTest::addColumn<qint64>("isSystem");
        QTest::addColumn<qint64>("isban");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("badges");
        QTest::newRow("system") << qint64(1) << qint64(0) << u"系统消息暂不支持回复。"_s
                                << QStringList{u"系统消息"_s};
        QTest::newRow("banned") << qint64(0) << qint64(1) << u"当前会话不可发信。"_s
                                << QStringList{u"当前不可发信"_s};
    }

    void bannersSayWhyNothingCanBeSent()
    {
        QFETCH(qint64, isSystem);
        QFETCH(qint64, isban);
        QFETCH(QString, message);
        QFETCH(QStringList, badges);
        ConversationApp messages;
        messages.state->addMessage(messages.conversation(isSystem, isban), kPeer, u"通知"_s, kDay);
        auto* page = messages.open();
        QTRY_VERIFY(loaded(page));
        // The composer and the banner exclude each other: a conversation that cannot be answered
        // has the banner in the composer's place.
        QVERIFY(!page->body()->composer());
        QVERIFY(page->body()->unavailableBanner());
        QCOMPARE(page->body()->unavailableBanner()->message(), message);
        QCOMPARE(page->body()->header()->badgeLabels(), badges);
        QCOMPARE(page->body()->header()->extent(), 122);
        const auto [above, below] = headerRoom(page->body()->header());
        QVERIFY(std::abs(above - below) <= 1);
        // In a system conversation no avatar opens a home.
        QTRY_VERIFY(!messages.bubbles().isEmpty());
        // Only the system row loses the tap; in the banned row the peer's avatar still opens a
        // home.
        QCOMPARE(messages.bubbles().first()->avatar()->isTappable(), isSystem == 0);
    }

    void failedFirstPage()
    {
        ConversationApp messages;
        messages.conversation();
        messages.state->failNext(FakeMessageState::detailRoute,
                                 FakeHttpResponse::text("down", 500));
        auto* page = messages.open();
        // Waits for the end of loading only, because loaded() also asks for a detail, which a
        // failed request does not promise.
        QTRY_VERIFY(!page->viewModel().isLoading());
        // No answer brought the nickname, so the title from the route stays.
        QCOMPARE(page->body()->header()->values().title, u"路由标题"_s);
        QCOMPARE(page->body()->statusCard()->title(), u"上滑加载更早消息"_s);
        QCOMPARE(page->body()->statusCard()->line(), u"当前已载入 0 / 0"_s);
        // Without an answer it is not known whether sending is allowed, so neither the composer
        // nor the reason against it is shown.
        QVERIFY(!page->body()->composer());
        QVERIFY(!page->body()->unavailableBanner());
    }

    void copyPutsPlainTextOnTheClipboard()
    {
        ConversationApp messages;
        messages.state->addMessage(messages.conversation(), kPeer, u"第一行<br>第二行"_s, kDay);
        auto* page = messages.open();
        QTRY_COMPARE(messages.bubbles().size(), 1);
        // Emptied first, so that text from an earlier copy cannot satisfy the check.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(messages.bubbles().first()->copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"第一行\n第二行"_s);
        QTRY_COMPARE(snackText(), u"已复制消息"_s);
        Q_UNUSED(page);
    }

    void linkTaps_data()
    {
        // An empty launched means that nothing goes to the launcher, and opensThread that the
        // router's location changes. The last three rows expect neither: those schemes are
        // dropped.
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("launched");
        QTest::addColumn<bool>("opensThread");
        QTest::newRow("forum link") << u"https://bbs.vizu.test/12345.html"_s << QString() << true;
        QTest::newRow("outside link")
            << u"https://example.org/a"_s << u"https://example.org/a"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << QString() << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << QString() << false;
        QTest::newRow("smb") << u"smb://host/share"_s << QString() << false;
    }

    void linkTaps()
    {
        QFETCH(QString, href);
        QFETCH(QString, launched);
        QFETCH(bool, opensThread);
        ConversationApp messages;
        // The address is escaped to fit into the attribute, so a quote or ampersand in a new row
        // would not break the markup.
        messages.state->addMessage(messages.conversation(), kPeer,
                                   u"<a href=\"%1\">链接</a>"_s.arg(href.toHtmlEscaped()), kDay);
        auto* page = messages.open();
        QTRY_COMPARE(messages.bubbles().size(), 1);
        PelorandHtmlWidget* html = messages.bubbles().first()->body()->html();
        QVERIFY(html);
        const QString before = messages.app.router->currentLocation();
        // Emits the signal directly instead of clicking, so the test does not depend on where the
        // link is laid out; it covers what the page does with the address.
        Q_EMIT html->linkTapped(href);
        QTest::qWait(0);
        QCOMPARE(messages.app.launcher.opened.size(), launched.isEmpty() ? 0 : 1);
        if (!launched.isEmpty()) {
            QCOMPARE(messages.app.launcher.opened.first().toString(), launched);
        }
        QCOMPARE(messages.app.router->currentLocation() != before, opensThread);
        Q_UNUSED(page);
    }
};

// Supplies main() with an application object and runs the private slots, once per row where a
// _data slot exists. The class is declared in a source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestPrivateMessageDetailPage)
#include "test_private_message_detail_page.moc"
