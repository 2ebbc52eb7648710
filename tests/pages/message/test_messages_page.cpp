/*
 * Tests the messages page with its three tabs, replies, lights and private conversations, through
 * the router, the tab bar and the account signed in. A test fills the fake forum's state through
 * MessagesApp and then opens the page, which starts loading at once. Held and failing answers
 * freeze a moment, such as a refresh under way during a sign-out, so that it can be checked. Load
 * counts and recorded requests tell a real load from a mere redraw. Tests that open the page close
 * it before the app around it is destroyed.
 */
#include "navigation/app_routes.h"
#include "navigation/reply_jump_controller.h"
#include "pages/message/messages_page.h"
#include "pages/message/messages_tab_bar.h"
#include "pages/message/private_messages_tab.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "services/thread/reply_page_locator_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_message_routes.h"
#include "support/ui/app_router_harness.h"
#include "utils/detach.h"
#include "viewModels/message/private_message_list_view_model.h"
#include "widgets/common/choice_chip.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/state_panel.h"
#include "widgets/mention/mention_light_card.h"
#include "widgets/mention/mention_list_section.h"
#include "widgets/mention/mention_reply_card.h"
#include "widgets/private_message/private_message_card.h"

#include <QCoro/QCoroSignal>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// A bare signal for the held locator to await. It keeps no state, so an emission before the await
// is lost; a test must first see that the locate has begun.
class LocateGate final : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// Records each locate and answers "page 1" once the test opens the gate.
class HeldLocator final : public ReplyPageLocatorService {
public:
    using ReplyPageLocatorService::ReplyPageLocatorService;

    // The cancel check is left unnamed and unused: the answer comes even when the asking page has
    // gone, so it is the page's side that has to drop it.
    QCoro::Task<ReplyPageLocateResult> locateReplyPage(QString tid, QString pid, int, int, int,
                                                       IsCanceled) override
    {
        // Noted before the wait, so a test can see that a locate is under way while the gate is
        // still closed.
        calls.append(tid + QLatin1Char('|') + pid);
        co_await qCoro(&gate, &LocateGate::opened);
        co_return ReplyPageLocateResult::exact(1, 15, 1);
    }

    // Belongs to the locator, which therefore has to live until the last held locate has gone on.
    LocateGate gate;
    QStringList calls;
};

// The messages page over the harness with the fake forum's message routes.
struct MessagesApp {
    // Declared before app so that its constructor runs first: the forum is shared by the tests,
    // and its old routes and requests must go before the harness is built on it. This is why
    // request counts can be compared with plain numbers such as 1.
    struct FreshForum {
        FreshForum()
        {
            webTestForum().clearRoutes();
            webTestForum().clearRequests();
        }
    } fresh;
    AppRouterHarness app{QSize(900, 700), true};
    // Shared with the registered routes, so a change made after the page has opened shows up in
    // the next answer.
    std::shared_ptr<FakeMessageState> state;

    // The routes are registered before the sign-in, so whatever the sign-in sets off finds them.
    // Tests that begin as a visitor pass false and sign in later.
    explicit MessagesApp(bool signedIn = true)
    {
        state = registerFakeMessageRoutes(app.forum, app.endpoints);
        state->loginPuid = 1;
        if (signedIn) {
            app.signIn();
        }
    }

    // Adds one page to the reply feed: the first newCount items are new and the rest are history.
    // replyPage(2, 1) on an empty feed gives 1000 and 1001 as new and 1002 as old.
    void replyPage(int newCount, int oldCount, const QString& cursor = {})
    {
        FakeMessageState::FeedPage page;
        page.cursor = cursor;
        for (int i = 0; i < newCount + oldCount; ++i) {
            // The thousands come from the number of pages already kept, so the second page starts
            // at 2000 and ids stay apart while a page has no more than 1000 items.
            const qint64 id = 1000 * (state->replyPages.size() + 1) + i;
            auto item = fakeMentionReplyItem(id, 50 + i, 900 + id, u"回复 %1"_s.arg(id));
            (i < newCount ? page.newList : page.hisList).append(item);
        }
        state->replyPages.append(page);
    }

    // Derives everything from sid so that conversations differ: sid 1 gets puid 3001, and a higher
    // sid gets a later time. The preview holds markup and a "<" escaped twice, as text that must
    // be cleaned before it can be shown.
    void conversation(qint64 sid, qint64 unread, qint64 isSystem = 0, qint64 isBlock = 0)
    {
        FakeMessageState::Conversation value;
        value.sid = sid;
        value.puid = 3000 + sid;
        value.nickName = u"会话%1"_s.arg(sid);
        value.unread = unread;
        value.isSystem = isSystem;
        value.isBlock = isBlock;
        value.emptyPreview = u"<p>你好&amp;lt;</p>"_s;
        value.emptyTime = 1765000000 + sid;
        state->conversations.append(value);
    }

    // Call it after the state is filled, since the page asks for its feeds on opening. Going to
    // another location while the page is open can return the same page.
    MessagesPage* open(const QString& location = u"/messages"_s)
    {
        app.router->go(location);
        return app.shownWidget<MessagesPage>(u"messages-page"_s);
    }

    // Counts the recorded requests for one path with the host left open, which is how tests prove
    // that something was or was not loaded again.
    qsizetype requests(const QString& path) const
    {
        return app.forum.findRequests({}, path).size();
    }
};

const QString kListPath = u"/pcmapi/pc/space/v1/pm/getPmList"_s;
const QString kReplyPath = u"/pcmapi/pc/space/v1/getMentionedRemindList"_s;

// Clicks the middle of the tab's rectangle on the bar, so the bar's own hit test takes part
// instead of a setter.
void clickTab(MessagesPage* page, int index)
{
    QTest::mouseClick(page->tabBar(), Qt::LeftButton, {}, page->tabBar()->tabRect(index).center());
}

} // namespace

class TestMessagesPage final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The tabs count from 0: replies, lights, private. An unknown value falls back to the replies,
    // and the reply tab has the plain location with no query.
    void tabFollowsTheLocationAndTheLocationTheTab_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("tap");
        QTest::addColumn<QString>("after");
        QTest::newRow("light from the query, tap private")
            << u"/messages?tab=light"_s << int(MentionTab::light) << 2
            << u"/messages?tab=private"_s;
        QTest::newRow("unknown value, tap light")
            << u"/messages?tab=nope"_s << int(MentionTab::reply) << 1 << u"/messages?tab=light"_s;
        QTest::newRow("private, tap reply")
            << u"/messages?tab=private"_s << int(MentionTab::privateMessage) << 0 << u"/messages"_s;
    }

    void tabFollowsTheLocationAndTheLocationTheTab()
    {
        QFETCH(QString, location);
        QFETCH(int, shown);
        QFETCH(int, tap);
        QFETCH(QString, after);
        MessagesApp messages;
        MessagesPage* page = messages.open(location);
        QVERIFY(page);
        QCOMPARE(int(page->currentTab()), shown);
        QCOMPARE(int(page->tabBar()->currentTab()), shown);
        // The tab changes within the click, so it is compared at once; the location follows a
        // little later and is polled.
        clickTab(page, tap);
        QCOMPARE(int(page->currentTab()), tap);
        QTRY_COMPARE(messages.app.router->currentLocation(), after);
        // Replacing the location keeps the page and its tab.
        QCOMPARE(messages.app.shownWidget<MessagesPage>(u"messages-page"_s), page);
        QCOMPARE(int(page->currentTab()), tap);
        messages.app.closePages();
    }

    // A tab asked for by the location is shown like a tapped one: on the same page, whose
    // feeds do not load again, with the bar's pill sliding to it.
    void aLocationSwitchesTheTabLikeATap_data()
    {
        // tap is the index of the tab to click, or -1 when the switch is to come from the
        // location.
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("tap");
        QTest::addColumn<int>("tab");
        QTest::newRow("tap") << QString() << 1 << int(MentionTab::light);
        QTest::newRow("location") << u"/messages?tab=light"_s << -1 << int(MentionTab::light);
        QTest::newRow("older mention link")
            << u"/mention?tab=private"_s << -1 << int(MentionTab::privateMessage);
    }
    void aLocationSwitchesTheTabLikeATap()
    {
        QFETCH(QString, location);
        QFETCH(int, tap);
        QFETCH(int, tab);
        MessagesApp messages;
        messages.replyPage(1, 0);
        QPointer<MessagesPage> page = messages.open();
        QVERIFY(page);
        QTRY_VERIFY(!page->viewModels().reply->isLoading() &&
                    !page->viewModels().light->isLoading());
        // Taken once both feeds have ended their first load; a request still on its way would
        // later look like a reload caused by the switch.
        const qsizetype replyLoads =
            messages.requests(u"/pcmapi/pc/space/v1/getMentionedRemindList"_s);
        const qsizetype lightLoads = messages.requests(u"/pcmapi/pc/space/v1/getLightRemindList"_s);
        MessagesTabBar* bar = page->tabBar();
        QCOMPARE(bar->indicatorPosition(), 0.0);

        if (tap >= 0) {
            clickTab(page, tap);
        } else {
            messages.app.router->go(location);
        }
        QCOMPARE(messages.app.shownWidget<MessagesPage>(u"messages-page"_s), page.data());
        QCOMPARE(int(page->currentTab()), tab);
        QCOMPARE(int(bar->currentTab()), tab);
        // Checked right after the switch, while the pill is still between the tabs. A pill that
        // jumped would already stand at tab.
        QVERIFY(bar->isIndicatorSliding());
        QVERIFY(bar->indicatorPosition() < tab);
        // In the order of the tab numbers, so that tab can be the index.
        const QWidget* shown[] = {page->replySection(), page->lightSection(), page->privateTab()};
        QVERIFY(shown[tab]->isVisible());
        QTRY_VERIFY(!bar->isIndicatorSliding());
        QCOMPARE(bar->indicatorPosition(), double(tab));
        // Both ways end at the same location; the older /mention link must become the /messages
        // one as well.
        QTRY_COMPARE(messages.app.router->currentLocation(),
                     AppRoutes::messagesLocation(MentionTab(tab)));
        QCOMPARE(messages.requests(u"/pcmapi/pc/space/v1/getMentionedRemindList"_s), replyLoads);
        QCOMPARE(messages.requests(u"/pcmapi/pc/space/v1/getLightRemindList"_s), lightLoads);

        // Back to the first tab by the location: the pill slides back.
        messages.app.router->go(u"/messages"_s);
        QCOMPARE(messages.app.shownWidget<MessagesPage>(u"messages-page"_s), page.data());
        QCOMPARE(page->currentTab(), MentionTab::reply);
        QVERIFY(bar->isIndicatorSliding());
        QTRY_COMPARE(bar->indicatorPosition(), 0.0);
        messages.app.closePages();
    }

    // The page builds the tab it opens on; the other two come once that tab's first page is
    // in, and each then shows the state of its own feed.
    void otherTabsAreBuiltOnceTheFirstPageIsIn()
    {
        MessagesApp messages;
        messages.replyPage(1, 0);
        messages.conversation(1, 0);
        // Held before the page opens, as the page sends this request while opening.
        const auto gate = messages.state->holdNext(FakeMessageState::replyFeedRoute);
        MessagesPage* page = messages.open();
        QVERIFY(page->isTabBuilt(MentionTab::reply));
        // The other two feeds are ready here and their tabs are still not built, so it is the
        // first tab's page that the building waits for and not their own data.
        QTRY_VERIFY(!page->viewModels().light->isLoading() &&
                    !page->viewModels().privateMessages->isLoading());
        QVERIFY(!page->isTabBuilt(MentionTab::light));
        QVERIFY(!page->isTabBuilt(MentionTab::privateMessage));

        gate->release();
        QTRY_VERIFY(page->isTabBuilt(MentionTab::light) &&
                    page->isTabBuilt(MentionTab::privateMessage));
        clickTab(page, int(MentionTab::light));
        // No lights were kept, so the tab must show the empty state as soon as it is built,
        // without a loading state first.
        StatePanel* empty = page->lightSection()->body()->emptyPanel();
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->titleLabel()->text(), u"暂无消息"_s);
        clickTab(page, int(MentionTab::privateMessage));
        QTRY_VERIFY(
            page->privateTab()->findChild<PrivateMessageCard*>(u"private-message-card-1"_s));
        // With a conversation to show, the private tab must contain no state panel at all, not
        // even a hidden one.
        QVERIFY(!page->privateTab()->findChild<StatePanel*>());
        messages.app.closePages();
    }

    void signInLoadsTheConversationsOnceAndSignOutClearsThem()
    {
        MessagesApp messages(false);
        messages.replyPage(1, 1);
        messages.conversation(1, 1);
        MessagesPage* page = messages.open(u"/messages?tab=private"_s);
        // Signed out: both feeds are asked for (the fake forum refuses visitors), the
        // conversations ask for a login.
        QTRY_VERIFY(messages.requests(u"/pcmapi/pc/space/v1/getMentionedRemindList"_s) == 1);
        QTRY_VERIFY(messages.requests(u"/pcmapi/pc/space/v1/getLightRemindList"_s) == 1);
        // The feeds that a visitor may not read must have ended before the sign-in, so that the
        // loads after it are new ones.
        QTRY_VERIFY(!page->viewModels().light->isLoading());
        QVERIFY(page->privateTab()->loginRequired()->isVisible());
        // For a visitor the login prompt takes the place of a request that could only be refused.
        QCOMPARE(messages.requests(kListPath), 0);

        messages.app.signIn();
        // One finished load and one request: the sign-in must not set off two loads for the same
        // account.
        QTRY_COMPARE(page->viewModels().privateMessages->loadVersion(), 1);
        QCOMPARE(messages.requests(kListPath), 1);
        QVERIFY(!page->privateTab()->loginRequired()->isVisible());
        QCOMPARE(messages.app.badges.counts().privateMessageCount, 1);

        messages.app.signOut();
        QTRY_VERIFY(page->privateTab()->loginRequired()->isVisible());
        // After a sign-out there is no list at all, which differs from a loaded list without
        // conversations.
        QVERIFY(!page->viewModels().privateMessages->messageList());
        QCOMPARE(page->privateUnreadCount(), 0);
        messages.app.closePages();
    }

    // The feeds belong to the account signed in: a sign-out empties the mentions and their
    // counts, and an answer still on its way for that account lands nowhere; another account
    // (with or without a sign-out between) gets its own feeds loaded at once.
    void nothingOfOneAccountStaysForTheNext_data()
    {
        QTest::addColumn<bool>("signOutFirst");
        QTest::newRow("sign out, then the other account") << true;
        QTest::newRow("straight to the other account") << false;
    }

    void nothingOfOneAccountStaysForTheNext()
    {
        QFETCH(bool, signOutFirst);
        MessagesApp messages;
        // The kept items belong to account 1, so account 2 gets empty feeds, and anything it shows
        // must be left over from the first.
        messages.state->ownerPuid = u"1"_s;
        // Twelve new and two old replies: the tab counts the new ones alone, so 12 is expected and
        // not 14.
        messages.replyPage(12, 2);
        FakeMessageState::FeedPage lights;
        lights.newList.append(fakeMentionLightItem(31, 62810001, 555, u"被点亮的回复"_s));
        messages.state->lightPages.append(lights);
        messages.conversation(1, 1);
        MessagesPage* page = messages.open();
        // All three lists must be in before the account changes, or there would be nothing to
        // clear.
        QTRY_VERIFY(page->viewModels().reply->loadCount() == 1 &&
                    page->viewModels().light->loadCount() == 1 &&
                    page->viewModels().privateMessages->loadVersion() == 1);
        QCOMPARE(page->tabBar()->count(MentionTab::reply), 12);
        QCOMPARE(page->tabBar()->count(MentionTab::light), 1);
        QTRY_VERIFY(page->replySection()->findChild<MentionReplyCard*>());
        const qsizetype replyLoads = messages.requests(kReplyPath);

        // A refresh of the first account is under way when it goes.
        const auto gate = messages.state->holdNext(FakeMessageState::replyFeedRoute);
        // Started without waiting for its end, which cannot come while the gate is closed.
        detach(page->replySection()->body()->pullToRefresh()->trigger(), page,
               u"refresh the replies"_s);
        // The request must have reached the forum before the account goes, or the refresh might
        // not be under way at all.
        QTRY_COMPARE(messages.requests(kReplyPath), replyLoads + 1);
        if (signOutFirst) {
            messages.app.signOut();
            // Cards that go are deleted later.
            for (const auto* feed : {page->replySection(), page->lightSection()}) {
                QTRY_VERIFY(!feed->findChild<MentionReplyCard*>());
                QTRY_VERIFY(!feed->findChild<MentionLightCard*>());
            }
            QVERIFY(page->viewModels().reply->newList().isEmpty());
            QVERIFY(page->viewModels().reply->oldList().isEmpty());
            QVERIFY(page->viewModels().light->newList().isEmpty());
            QCOMPARE(page->tabBar()->count(MentionTab::reply), 0);
            QCOMPARE(page->tabBar()->count(MentionTab::light), 0);
            QCOMPARE(page->tabBar()->count(MentionTab::privateMessage), 0);
            // Lets the first account's answer arrive while nobody is signed in; it must change
            // neither the lists nor the counts.
            gate->release();
            QTRY_COMPARE(page->viewModels().reply->isLoading(), false);
            // Gives the event loop a turn, so that a wrong late update would show in the checks
            // that follow.
            QTest::qWait(0);
            QVERIFY(page->viewModels().reply->newList().isEmpty());
            QCOMPARE(page->tabBar()->count(MentionTab::reply), 0);
        }

        messages.app.signIn(u"2"_s);
        // The other account's feeds are asked for at once, and nothing of the first shows
        // meanwhile.
        QTRY_VERIFY(messages.requests(kReplyPath) >= replyLoads + 2);
        QVERIFY(page->viewModels().reply->newList().isEmpty());
        QCOMPARE(page->tabBar()->count(MentionTab::reply), 0);
        // In the row without a sign-out the first account's answer comes only now, after the
        // second account has asked, and it must not replace the newer one. In the other row the
        // gate is open already.
        gate->release();
        // Lights and conversations are loaded exactly once more. The reply feed is compared with
        // at least 2, since it also had a refresh under way.
        QTRY_VERIFY(page->viewModels().reply->loadCount() >= 2 &&
                    page->viewModels().light->loadCount() == 2 &&
                    page->viewModels().privateMessages->loadVersion() == 2);
        QTRY_VERIFY(!page->viewModels().reply->isLoading());
        QTest::qWait(0);
        QVERIFY(page->viewModels().reply->newList().isEmpty());
        QVERIFY(page->viewModels().light->newList().isEmpty());
        // There is a list now and it is empty: the second account's load has finished, unlike the
        // null list after a sign-out.
        QVERIFY(!page->viewModels().privateMessages->messageList()->dataList.size());
        QCOMPARE(page->tabBar()->count(MentionTab::reply), 0);
        QCOMPARE(page->tabBar()->count(MentionTab::light), 0);
        QCOMPARE(page->tabBar()->count(MentionTab::privateMessage), 0);
        QTRY_VERIFY(!page->replySection()->findChild<MentionReplyCard*>());
        QVERIFY(page->replySection()->body()->emptyPanel()->isVisible());
        messages.app.closePages();
    }

    // A feed that fails shows the list's error with its retry, not "暂无消息"; feeds that
    // failed while signed out load again at the sign-in.
    void aFailedFeedShowsItsErrorAndSignInLoadsItAgain()
    {
        // Begins as a visitor, whom the forum refuses, so the first load fails although two
        // replies are kept.
        MessagesApp messages(false);
        messages.replyPage(2, 0);
        MessagesPage* page = messages.open();
        QTRY_VERIFY(messages.requests(kReplyPath) == 1);
        QTRY_VERIFY(!page->viewModels().reply->isLoading());
        PagedListBody* body = page->replySection()->body();
        QTRY_VERIFY(body->errorPanel() && body->errorPanel()->isVisible());
        QCOMPARE(body->errorPanel()->messageLabel()->text(),
                 MentionReplyViewModel::firstPageFailureText);
        // builtEmptyPanel() may be null when no empty panel has been made yet; that counts as not
        // shown.
        QVERIFY(!body->builtEmptyPanel() || !body->builtEmptyPanel()->isVisible());

        messages.app.signIn();
        // Still 1 after two attempts: a failed load does not count.
        QTRY_COMPARE(page->viewModels().reply->loadCount(), 1);
        QTRY_VERIFY(page->replySection()->findChild<MentionReplyCard*>());
        QVERIFY(!body->errorPanel()->isVisible());
        QCOMPARE(page->tabBar()->count(MentionTab::reply), 2);

        // A failed refresh of a feed that has become empty shows the error again, and its
        // retry loads the feed.
        messages.state->replyPages.clear();
        detach(body->pullToRefresh()->trigger(), page, u"refresh the replies"_s);
        QTRY_COMPARE(page->viewModels().reply->loadCount(), 2);
        QTRY_VERIFY(body->emptyPanel() && body->emptyPanel()->isVisible());
        // One failure is set up, so the refresh below fails and the retry after it gets a normal
        // answer.
        messages.state->failNext(FakeMessageState::replyFeedRoute,
                                 FakeHttpResponse::text("down", 500));
        detach(body->pullToRefresh()->trigger(), page, u"refresh a mention feed"_s);
        QTRY_VERIFY(body->errorPanel()->isVisible());
        QVERIFY(!body->emptyPanel()->isVisible());
        // Added once the error is visible, so the card that appears can come from the retry alone.
        messages.replyPage(1, 0);
        QTest::mouseClick(body->errorPanel()->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(page->replySection()->findChild<MentionReplyCard*>());
        messages.app.closePages();
    }

    // A refresh that brings the same notifications with other content (a replier renamed)
    // shows the new content.
    void aRefreshRedrawsChangedMentions()
    {
        MessagesApp messages;
        messages.replyPage(2, 0);
        MessagesPage* page = messages.open();
        QTRY_VERIFY(page->replySection()->findChildren<MentionReplyCard*>().size() == 2);
        // Position 1 holds the card of the first new reply, as its object name confirms. The
        // QPointer turns null if the refresh deletes that card.
        const QPointer<QWidget> unchanged = page->replySection()->body()->cards().value(1);
        QVERIFY(unchanged && unchanged->objectName().startsWith(u"mention-reply-new-0-"_s));
        // Renames the sender of the second reply and leaves its id alone, so the refresh brings
        // the same notifications with one changed.
        messages.state->replyPages[0].newList[1]["username"] = "改了名的回复者";
        detach(page->replySection()->body()->pullToRefresh()->trigger(), page,
               u"refresh the replies"_s);
        QTRY_COMPARE(page->viewModels().reply->loadCount(), 2);
        // Searches all cards and not one position, since a redrawn card may be another widget. The
        // cast skips list entries that are not reply cards.
        const auto renamed = [page] {
            const QList<QWidget*> cards = page->replySection()->body()->cards();
            return std::any_of(cards.cbegin(), cards.cend(), [](QWidget* card) {
                auto* reply = qobject_cast<MentionReplyCard*>(card);
                return reply && reply->reply().username == u"改了名的回复者"_s;
            });
        };
        // Polled, because the cards may be redrawn after the load count has gone up.
        QTRY_VERIFY(renamed());
        // An unchanged one keeps its card.
        QVERIFY(unchanged);
        messages.app.closePages();
    }

    // The quiet badge of the light tab stands out from the selected tab's pill under it.
    void theLightBadgeStandsOutOnTheSelectedTab()
    {
        MessagesApp messages;
        FakeMessageState::FeedPage lights;
        lights.newList.append(fakeMentionLightItem(31, 62810001, 555, u"被点亮的回复"_s));
        messages.state->lightPages.append(lights);
        MessagesPage* page = messages.open();
        QTRY_COMPARE(page->tabBar()->count(MentionTab::light), 1);
        auto* badge = page->tabBar()->findChild<PillBadge*>(u"messages-tab-badge-light"_s);
        QVERIFY(badge);
        // The look names colours by pointers to members of ColorScheme, so these checks compare
        // colour roles and hold for a light and a dark scheme alike.
        QCOMPARE(badge->look().fill, &ColorScheme::secondaryContainer);
        clickTab(page, int(MentionTab::light));
        // The selected tab's pill has the secondary container colour.
        QVERIFY(badge->look().fill != &ColorScheme::secondaryContainer);
        QCOMPARE(badge->look().fill, &ColorScheme::secondary);
        QCOMPARE(badge->look().ink, &ColorScheme::onSecondary);
        // Leaving the tab must bring the quiet colours back, so the look follows the selection
        // both ways.
        clickTab(page, int(MentionTab::reply));
        QCOMPARE(badge->look().fill, &ColorScheme::secondaryContainer);
        messages.app.closePages();
    }

    void countsGoToTheBadgesOncePerLoad()
    {
        MessagesApp messages;
        // More than the label can show: the badges get the true 120 while the tab's label stops at
        // "99+".
        messages.replyPage(120, 0);
        MessagesPage* page = messages.open();
        QTRY_COMPARE(page->viewModels().reply->loadCount(), 1);
        QCOMPARE(messages.app.badges.counts().replyCount, 120);
        QCOMPARE(MessagesTabBar::badgeLabel(page->tabBar()->count(MentionTab::reply)), u"99+"_s);
        QVERIFY(page->tabBar()->findChild<QWidget*>(u"messages-tab-badge-reply"_s));
        // A tab with nothing new has no badge widget at all.
        QVERIFY(!page->tabBar()->findChild<QWidget*>(u"messages-tab-badge-light"_s));

        // The badges change elsewhere; a refresh that brings the same items hands them over
        // again, and a notification without a completed load does not.
        messages.app.badges.syncCountsFromMessagesPage(std::nullopt, std::nullopt, 3);
        // Announces a change without a load. If the page passed its counts on at every change, the
        // 3 would turn back into 120 here.
        Q_EMIT page->viewModels().reply->changed();
        QCOMPARE(messages.app.badges.counts().replyCount, 3);
        auto* section = page->replySection();
        QVERIFY(section);
        detach(section->body()->pullToRefresh()->trigger(), page, u"refresh the replies"_s);
        QTRY_COMPARE(page->viewModels().reply->loadCount(), 2);
        // The refresh brought the same 120 items, so it is the finished load and not a difference
        // in the count that passes it on.
        QCOMPARE(messages.app.badges.counts().replyCount, 120);
        messages.app.closePages();
    }

    void aLightOpensTheLitReplyAndClosingThePageDropsTheJump()
    {
        MessagesApp messages;
        // Each of these three objects refers to the one before it, so they are declared in this
        // order and destroyed in the reverse one.
        InMemoryPreferencesStore preferences;
        ReplyPageLocatorCacheService cache(preferences);
        HeldLocator locator(
            cache, *messages.app.httpClient, [] { return false; },
            *messages.app.threadDetailService);
        // Provided before the page opens, so that the jump uses the held locator and not a real
        // one.
        messages.app.context.provideValue<ReplyPageLocatorService>(&locator,
                                                                   u"ReplyPageLocatorService"_s);
        FakeMessageState::FeedPage lights;
        auto item = fakeMentionLightItem(31, 62810001, 555, u"被点亮的回复"_s);
        // Gives the lit post a pid of its own, so the expected call "62810001|777" proves that the
        // jump goes to that post in its thread.
        item["post"]["pid"] = 777;
        lights.newList.append(item);
        messages.state->lightPages.append(lights);
        MessagesPage* page = messages.open(u"/messages?tab=light"_s);
        QTRY_VERIFY(page->lightSection()->findChild<MentionLightCard*>());
        auto* card = page->lightSection()->findChild<MentionLightCard*>();
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(4, 4));
        // The wait matters twice: the jump has started, and the locator is at its gate, so the
        // emission below will be heard.
        QTRY_COMPARE(locator.calls, QStringList{u"62810001|777"_s});
        QVERIFY(page->replyJumpController()->isActive());

        // The page goes while the locate runs: its answer opens nothing.
        messages.app.closePages();
        // The locate goes on and answers after its page has gone. The turn of the event loop after
        // it would let a wrong navigation happen before the check.
        Q_EMIT locator.gate.opened();
        QTest::qWait(0);
        QVERIFY(!messages.app.router->currentLocation().startsWith(u"/thread"_s));
    }

    // The rows stand at the edges: 0 gives no label, 99 is the last number shown as it is, and 100
    // is the first one cut to "99+".
    void badgeLabels_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("99") << 99 << u"99"_s;
        QTest::newRow("100") << 100 << u"99+"_s;
    }

    void badgeLabels()
    {
        QFETCH(int, count);
        QFETCH(QString, label);
        // The label comes from a static function of the count alone, so no page and no forum are
        // needed.
        QCOMPARE(MessagesTabBar::badgeLabel(count), label);
    }

    void conversationCardsAndFilter()
    {
        MessagesApp messages;
        // The first conversation is unread, a system one and blocked, the second none of these, so
        // between them they show all three badges and a card without any.
        messages.conversation(1, 1, 1, 1);
        messages.conversation(2, 0);
        MessagesPage* page = messages.open(u"/messages?tab=private"_s);
        PrivateMessagesTab* tab = page->privateTab();
        QTRY_VERIFY(tab->findChild<PrivateMessageCard*>(u"private-message-card-1"_s));
        auto* card = tab->findChild<PrivateMessageCard*>(u"private-message-card-1"_s);
        // Compared as a list, so the order of the badges counts as well as their presence.
        QCOMPARE(card->badgeNames(),
                 (QStringList{u"private-message-badge-unread"_s, u"private-message-badge-system"_s,
                              u"private-message-badge-blocked"_s}));
        QVERIFY(tab->findChild<PrivateMessageCard*>(u"private-message-card-2"_s)
                    ->badgeNames()
                    .isEmpty());
        QCOMPARE(page->privateUnreadCount(), 1);
        // The count stands on the chip's centre line.
        auto* count = tab->findChild<ClampedLabel*>(u"private-messages-loaded-count"_s);
        QCOMPARE(count->text(), u"已加载 2 条会话"_s);
        // A label stretched to the row's height would pass the centre check below wherever its
        // text stood, so it must first be lower than the chip.
        QVERIFY(count->height() < tab->unreadOnlyChip()->height());
        // Heights of different parity put the whole-number centres up to a pixel apart, hence the
        // tolerance.
        QVERIFY(std::abs(count->geometry().center().y() -
                         tab->unreadOnlyChip()->geometry().center().y()) <= 1);

        // The chip waits for the filtered first page.
        QVERIFY(tab->unreadOnlyChip()->isEnabled());
        QTest::mouseClick(tab->unreadOnlyChip(), Qt::LeftButton);
        // Read directly after the click: the chip must be blocked at once, so that a second click
        // cannot change the filter while its first page is loading.
        QVERIFY(!tab->unreadOnlyChip()->isEnabled());
        QTRY_VERIFY(!page->viewModels().privateMessages->isLoading());
        QVERIFY(tab->unreadOnlyChip()->isEnabled());
        QVERIFY(tab->unreadOnlyChip()->isChecked());
        messages.app.closePages();
    }

    void conversationTabStates()
    {
        MessagesApp messages;
        // The failure and the hold fall on the same first request: it waits at the gate, which
        // shows the loading state, and fails when the gate opens.
        messages.state->failNext(FakeMessageState::listRoute, FakeHttpResponse::text("down", 500));
        const auto gate = messages.state->holdNext(FakeMessageState::listRoute);
        MessagesPage* page = messages.open(u"/messages?tab=private"_s);
        PrivateMessagesTab* tab = page->privateTab();
        // Loading with nothing shown: the full-height loading state, the chip disabled.
        QTRY_VERIFY(tab->body()->loadingPanel()->isVisible());
        QCOMPARE(tab->body()->loadingPanel()->titleLabel()->text(), u"正在加载消息"_s);
        QVERIFY(!tab->unreadOnlyChip()->isEnabled());
        gate->release();
        QTRY_VERIFY(tab->body()->errorPanel()->isVisible());
        QCOMPARE(tab->body()->errorPanel()->messageLabel()->text(),
                 PrivateMessageListViewModel::firstPageFailureText);
        // Retrying an empty list shows the empty state.
        QTest::mouseClick(tab->body()->errorPanel()->actionButton(), Qt::LeftButton);
        // No conversation was kept and the one failure is used up, so the retry succeeds with an
        // empty list.
        QTRY_VERIFY(tab->body()->emptyPanel()->isVisible());
        QCOMPARE(tab->body()->emptyPanel()->titleLabel()->text(), u"暂无消息"_s);
        messages.app.closePages();
    }
};

// Defines main() with an application object and runs the slots above in their order, each _data
// function before the test it feeds.
QTEST_MAIN(TestMessagesPage)
#include "test_messages_page.moc"
