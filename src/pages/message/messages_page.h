#pragma once

#include "navigation/mention_tab.h"
#include "viewModels/message/messages_page_view_models.h"
#include "widgets/common/deferred_widget.h"
#include "widgets/common/page_scaffold.h"

#include <memory>

class AppContext;
class AuthSessionManager;
class ClampedLabel;
class MentionListSection;
class MessagesTabBar;
class NotifierPagedListAdapter;
class PrivateMessagesTab;
class QStackedWidget;
class ReplyJumpController;
class UnreadMessageBadgeViewModel;
struct MentionLight;
struct MentionReply;
struct PrivateMessagePeek;

// The messages branch: who replied to the user, who lit the user's replies, and the user's
// conversations, one tab each under a one-line subtitle. The page owns the three feeds and
// starts them all at once, the current tab's first; the conversations only while signed in.
// The feeds belong to the account signed in: a sign-out or another account empties all three
// (and so their counts), and a sign-in loads them afresh. The current tab is built with the page,
// the other two once the current one has shown its first page (or when they are asked for);
// then they stay built and keep their scroll positions. The location follows the tab ("/messages",
// "?tab=light", "?tab=private") without a history entry, and a new "tab" in the location shows that
// tab.
//
// After every completed load of a feed its count goes to the app-wide badges: the new replies,
// the new lights, the unread conversations among those loaded. A tapped mention opens the
// reply in its thread through the page's own jump controller (a light: the lit reply).
class MessagesPage final : public PageScaffold {
    Q_OBJECT

public:
    MessagesPage(AppContext& context, MentionTab tab, QWidget* parent = nullptr);
    ~MessagesPage() override;

    // The tab the location asked for.
    const MentionTab& tab() const { return m_tab; }
    MentionTab currentTab() const { return m_currentTab; }
    // A new "tab" from the location: the tab is shown as after a tap, the pill sliding there.
    void setRouteTab(MentionTab tab);
    void setCurrentTab(MentionTab tab, bool animate = false);

    QString subtitle() const;
    bool isSignedIn() const;
    int privateUnreadCount() const;

    MessagesTabBar* tabBar() const { return m_tabBar; }
    // Built when asked for.
    MentionListSection* replySection() const { return m_replySection.get(); }
    MentionListSection* lightSection() const { return m_lightSection.get(); }
    PrivateMessagesTab* privateTab() const { return m_privateTab.get(); }
    // Whether the tab's view exists.
    bool isTabBuilt(MentionTab tab) const;
    const MessagesPageViewModels& viewModels() const { return m_models; }
    ReplyJumpController* replyJumpController() const { return m_jump; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    MentionListSection* makeReplySection();
    MentionListSection* makeLightSection();
    PrivateMessagesTab* makePrivateTab();
    // Puts the tab's view in the place the stack keeps for it.
    void placeTab(MentionTab tab, QWidget* view);
    // Built when asked for.
    QWidget* tabView(MentionTab tab) const;
    bool currentTabLoading() const;
    // Once the current tab has shown its first page, the others are built, one a turn.
    void scheduleOtherTabs();
    void buildNextTab();
    // The current tab's feed first, then the others.
    void initializeTabs();
    void ensureTabInitialized(MentionTab tab);
    // The puid of the login, none while signed out.
    std::optional<QString> signedInAccount() const;
    void handleSessionChanged();
    void handleReplyCountChanged();
    void handleLightCountChanged();
    void handlePrivateCountChanged();
    void syncView();
    void syncRouteIfNeeded();
    void openReply(const MentionReply& reply);
    void openLight(const MentionLight& light);
    void openConversation(const PrivateMessagePeek& conversation);
    void openGallery(const QStringList& urls, int index);
    void openLink(const QString& href);

    AppContext& m_context;
    MentionTab m_tab;
    MessagesPageViewModels m_models;
    std::unique_ptr<NotifierPagedListAdapter> m_replyList;
    std::unique_ptr<NotifierPagedListAdapter> m_lightList;
    AuthSessionManager* m_session = nullptr;
    UnreadMessageBadgeViewModel* m_badges = nullptr;
    ReplyJumpController* m_jump;
    MentionTab m_currentTab;
    bool m_replyTabInitialized = false;
    bool m_lightTabInitialized = false;
    bool m_privateTabInitialized = false;
    std::optional<QString> m_lastSyncedLocation;
    int m_lastReplyLoadCount = 0;
    int m_lastLightLoadCount = 0;
    int m_lastPrivateLoadVersion = 0;
    bool m_lastLoggedIn = false;
    std::optional<QString> m_lastAccount;
    bool m_routerConnected = false;
    bool m_otherTabsScheduled = false;

    ClampedLabel* m_subtitle;
    MessagesTabBar* m_tabBar;
    QStackedWidget* m_stack;
    DeferredWidget<MentionListSection> m_replySection;
    DeferredWidget<MentionListSection> m_lightSection;
    DeferredWidget<PrivateMessagesTab> m_privateTab;
};
