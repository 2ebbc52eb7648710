/*
 * Shows three message feeds as tabs and keeps the tab bar, stack, badges and location in step with
 * them. A feed's change signal or a new tab leads to syncView(), which refreshes the texts and
 * counts, builds the current view and, once its feed is not loading, schedules the other views.
 * Taps and the router both arrive at setCurrentTab(); m_currentTab is the tab on show, m_tab the
 * one the location last named. A changed login empties the feeds and starts them again. Feeds must
 * be created before, and destroyed after, the adapters and views that read them.
 */
#include "pages/message/messages_page.h"

#include "auth/auth_session_manager.h"
#include "auth/current_user_identity_resolver.h"
#include "navigation/app_navigation_extensions.h"
#include "navigation/app_routes.h"
#include "navigation/reply_jump_controller.h"
#include "pages/message/messages_tab_bar.h"
#include "pages/message/private_messages_tab.h"
#include "pages/post/post_content_navigation.h"
#include "router/router.h"
#include "services/media/image_loader.h"
#include "utils/app_context.h"
#include "utils/content_revisions.h"
#include "utils/detach.h"
#include "viewModels/message/notifier_paged_list_adapter.h"
#include "viewModels/message/unread_message_badge_view_model.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/common/clamped_label.h"
#include "widgets/mention/mention_light_card.h"
#include "widgets/mention/mention_list_section.h"
#include "widgets/mention/mention_reply_card.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <memory>
#include <type_traits>

namespace {

// Presents a feed to the list adapter as a set of callbacks. They hold the model by reference and
// read it at each call, so nothing is cached here, but the model must outlive the adapter. In the
// page, m_models is declared before the two adapters and is therefore destroyed after them.
template <typename Model>
NotifierPagedListAdapter::Source mentionSource(Model& model)
{
    return {.notifier = &model,
            .itemCount =
                [&model] {
                    // The row count is worked out from both list sizes by the section's own
                    // function, so that adapter and section agree on the number of rows.
                    return MentionListSection::rowCount(model.newList().size(),
                                                        model.oldList().size());
                },
            .isLoading = [&model] { return model.isLoading(); },
            .hasNextPage = [&model] { return model.hasNextPage(); },
            .errorText = [&model] { return model.errorMessage(); },
            .refresh = [&model] { return model.init(); },
            .loadMore = [&model] { return model.loadMore(); }};
}

// Gives the section its two list sizes, a key for each item and a factory for its card. As in
// mentionSource(), the lists are read through a reference at each call. The revision record is
// held by a shared pointer because a std::function may be copied, and all copies of the key
// callback must consult the same record.
template <typename Model>
MentionListSection::Items mentionItems(Model& model, const QString& prefix,
                                       std::function<QWidget*(bool, qsizetype, QWidget*)> card)
{
    using Item = std::decay_t<decltype(model.newList().front())>;
    // A refresh that brings an item again with other content (a replier renamed, a reply
    // hidden) gets a new card for it.
    auto revisions = std::make_shared<ContentRevisions<QString, Item>>();
    return {[&model] { return model.newList().size(); },
            [&model] { return model.oldList().size(); },
            [&model, prefix, revisions](bool isNew, qsizetype index) -> QString {
                const auto& list = isNew ? model.newList() : model.oldList();
                // The key joins prefix, list, position and id: the new reply with id 57 at index 3
                // gives "mention-reply-new-3-57". An item that moves to another index or from the
                // new to the old list thus gets another key.
                const QString key =
                    prefix + (isNew ? QStringLiteral("new-") : QStringLiteral("old-")) +
                    QString::number(index) + QLatin1Char('-') + QString::number(list.at(index).id);
                return revisions->keyed(key, key, list.at(index));
            },
            std::move(card)};
}

} // namespace

MessagesPage::MessagesPage(AppContext& context, MentionTab tab, QWidget* parent)
    : PageScaffold(Frame::appBar, QStringLiteral("消息"), parent)
    , m_context(context)
    , m_tab(tab)
    , m_jump(new ReplyJumpController(this))
    , m_currentTab(tab)
    , m_replySection([this] { return makeReplySection(); })
    , m_lightSection([this] { return makeLightSection(); })
    , m_privateTab([this] { return makePrivateTab(); })
{
    setObjectName(QStringLiteral("messages-page"));
    // The session and the badges are optional services: either may be null, and their uses are
    // guarded for that.
    m_session = context.tryRead<AuthSessionManager>();
    // The login state at construction is the baseline that handleSessionChanged() compares with;
    // without it the first session signal could look like a change of account and empty the feeds.
    m_lastLoggedIn = isSignedIn();
    m_lastAccount = signedInAccount();
    m_badges = context.tryRead<UnreadMessageBadgeViewModel>();
    m_models = MessagesPageViewModels::build(context);
    // The adapters bind references to the models, so they can only be made after build() has
    // filled m_models.
    m_replyList = std::make_unique<NotifierPagedListAdapter>(mentionSource(*m_models.reply));
    m_lightList = std::make_unique<NotifierPagedListAdapter>(mentionSource(*m_models.light));

    // Every view is made under its final parent: a tree made apart and then placed is
    // polished twice under the style sheet.
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_subtitle = new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onSurfaceVariant, 1, body);
    m_subtitle->setObjectName(QStringLiteral("messages-subtitle"));
    auto* subtitleRow = new QHBoxLayout;
    subtitleRow->setContentsMargins(16, 0, 16, 6);
    subtitleRow->addWidget(m_subtitle);
    column->addLayout(subtitleRow);
    m_tabBar = new MessagesTabBar(body);
    column->addWidget(m_tabBar);
    m_stack = new QStackedWidget(body);
    column->addWidget(m_stack, 1);
    // A bare place for each tab until its view is built.
    for (int i = 0; i < 3; ++i) {
        // The placeholders make int(tab) a valid stack index from the start, whatever the order in
        // which the views are built. This needs the tab values to be 0, 1 and 2.
        m_stack->addWidget(new QWidget(m_stack));
    }
    setBody(body);

    connect(m_tabBar, &MessagesTabBar::tabSelected, this,
            [this](MentionTab selected) { setCurrentTab(selected, false); });
    // The feeds are connected before initializeTabs() starts them, so a change reported during the
    // start is not missed.
    connect(m_models.reply.get(), &ChangeNotifier::changed, this,
            &MessagesPage::handleReplyCountChanged);
    connect(m_models.light.get(), &ChangeNotifier::changed, this,
            &MessagesPage::handleLightCountChanged);
    connect(m_models.privateMessages.get(), &ChangeNotifier::changed, this,
            &MessagesPage::handlePrivateCountChanged);
    if (m_session) {
        connect(m_session, &ChangeNotifier::changed, this, &MessagesPage::handleSessionChanged);
    }

    // The loads are started before the first syncView(), which schedules the other tabs as soon as
    // it finds the current feed not loading. In the reverse order it would look before any load
    // had begun.
    initializeTabs();
    syncView();
}

// Runs when m_replySection is first asked for its widget. The section is made as a child of the
// stack and then swapped in for the placeholder by placeTab().
MentionListSection* MessagesPage::makeReplySection()
{
    ImageLoader* loader = m_context.tryRead<ImageLoader>();
    MentionReplyViewModel& reply = *m_models.reply;
    auto* section = new MentionListSection(
        *m_replyList,
        mentionItems(reply, QStringLiteral("mention-reply-"),
                     [this, &reply, loader](bool isNew, qsizetype index, QWidget* parent) {
                         // The index is only valid for the list as it stands now, so the item is
                         // fetched here, while the card is being made.
                         const auto& item = (isNew ? reply.newList() : reply.oldList()).at(index);
                         auto* card = new MentionReplyCard(item, loader, parent);
                         // The tap asks the card for its reply rather than keeping the index,
                         // which could point to another item after a refresh.
                         connect(card, &MentionReplyCard::tapped, this,
                                 [this, card] { openReply(card->reply()); });
                         connect(card, &MentionReplyCard::openPhotoGalleryRequested, this,
                                 &MessagesPage::openGallery);
                         return card;
                     }),
        m_stack);
    section->setObjectName(QStringLiteral("messages-reply-tab"));
    placeTab(MentionTab::reply, section);
    return section;
}

// Built like the reply section, with the settings handed to each card as well; a tapped link goes
// to openLink() and not to the jump controller.
MentionListSection* MessagesPage::makeLightSection()
{
    ImageLoader* loader = m_context.tryRead<ImageLoader>();
    AppSettingsViewModel* settings = m_context.tryRead<AppSettingsViewModel>();
    MentionLightViewModel& light = *m_models.light;
    auto* section = new MentionListSection(
        *m_lightList,
        mentionItems(
            light, QStringLiteral("mention-light-"),
            [this, &light, loader, settings](bool isNew, qsizetype index, QWidget* parent) {
                const auto& item = (isNew ? light.newList() : light.oldList()).at(index);
                auto* card = new MentionLightCard(item, loader, settings, parent);
                connect(card, &MentionLightCard::tapped, this,
                        [this, card] { openLight(card->light()); });
                connect(card, &MentionLightCard::linkTapped, this, &MessagesPage::openLink);
                return card;
            }),
        m_stack);
    section->setObjectName(QStringLiteral("messages-light-tab"));
    placeTab(MentionTab::light, section);
    return section;
}

PrivateMessagesTab* MessagesPage::makePrivateTab()
{
    // The tab gets the login state of this moment; later changes reach it through setLoggedIn() in
    // syncView().
    auto* tab = new PrivateMessagesTab(*m_models.privateMessages, m_context.tryRead<ImageLoader>(),
                                       isSignedIn(), m_stack);
    connect(tab, &PrivateMessagesTab::conversationTapped, this, &MessagesPage::openConversation);
    connect(tab, &PrivateMessagesTab::loginRequested, this, [this] {
        detach(AppNavigationExtensions::pushLogin(this), this, QStringLiteral("open the login"));
    });
    placeTab(MentionTab::privateMessage, tab);
    return tab;
}

// Inserting first moves the placeholder one place on, and removing it moves the later pages back.
// For the light tab at index 1, the view takes 1, the placeholder goes to 2 and the private page
// to 3, which returns to 2 after the removal. The placeholder must be fetched before the
// insertion, since index 1 means the new view afterwards. removeWidget() does not delete, hence
// the explicit delete.
void MessagesPage::placeTab(MentionTab tab, QWidget* view)
{
    // The stack's current page is set again once the current tab is built (syncView()).
    QWidget* place = m_stack->widget(int(tab));
    m_stack->insertWidget(int(tab), view);
    m_stack->removeWidget(place);
    delete place;
}

// Asks built(), which does not create the view, unlike get() in tabView(). Using tabView() for
// this test would build the very tab it asks about.
bool MessagesPage::isTabBuilt(MentionTab tab) const
{
    switch (tab) {
    case MentionTab::reply:
        return m_replySection.built();
    case MentionTab::light:
        return m_lightSection.built();
    case MentionTab::privateMessage:
        return m_privateTab.built();
    }
    return false;
}

// May create the view as a side effect: get() runs the matching make function the first time.
// buildNextTab() and syncView() call this for that effect and ignore the result.
QWidget* MessagesPage::tabView(MentionTab tab) const
{
    switch (tab) {
    case MentionTab::reply:
        return m_replySection.get();
    case MentionTab::light:
        return m_lightSection.get();
    case MentionTab::privateMessage:
        return m_privateTab.get();
    }
    return nullptr;
}

bool MessagesPage::currentTabLoading() const
{
    switch (m_currentTab) {
    case MentionTab::reply:
        return m_models.reply->isLoading();
    case MentionTab::light:
        return m_models.light->isLoading();
    case MentionTab::privateMessage:
        return m_models.privateMessages->isLoading();
    }
    return false;
}

void MessagesPage::scheduleOtherTabs()
{
    // syncView() gets here many times, but the chain of builds is started once. The stack is null
    // only while the page is being destroyed.
    if (m_otherTabsScheduled || !m_stack) {
        return;
    }
    m_otherTabsScheduled = true;
    QTimer::singleShot(0, this, &MessagesPage::buildNextTab);
}

// Builds the first missing tab and queues itself again, so that input and painting get a turn
// between two builds. With the reply tab on show, the first turn builds light, the second private,
// and the third finds nothing left and ends the chain. A tab the user opened meanwhile is skipped.
void MessagesPage::buildNextTab()
{
    for (MentionTab each : {MentionTab::reply, MentionTab::light, MentionTab::privateMessage}) {
        if (!isTabBuilt(each)) {
            tabView(each);
            QTimer::singleShot(0, this, &MessagesPage::buildNextTab);
            return;
        }
    }
}

MessagesPage::~MessagesPage()
{
    // Stop listening, end a jump under way, then let the views go before the feeds they read.
    m_models.reply->disconnect(this);
    m_models.light->disconnect(this);
    m_models.privateMessages->disconnect(this);
    // The session is not owned by the page and may go on emitting after it, so it is disconnected
    // as well.
    if (m_session) {
        m_session->disconnect(this);
    }
    m_jump->dispose();
    // Left to Qt, the child widgets would be deleted in the QWidget destructor, which runs after
    // the members of this class, the feeds and adapters among them, are gone.
    delete m_stack;
    // The null value makes syncView() and scheduleOtherTabs() return at once should either still
    // be called.
    m_stack = nullptr;
}

// Without a session service the page counts as signed in, so the conversations are loaded;
// signedInAccount() gives no account in that case.
bool MessagesPage::isSignedIn() const
{
    return !m_session || m_session->isLoggedIn();
}

// Counts conversations, not messages: unread values of 0, 3 and 1 give 2. Before a list is there
// the result is 0.
int MessagesPage::privateUnreadCount() const
{
    const auto& list = m_models.privateMessages->messageList();
    if (!list) {
        return 0;
    }
    return int(std::count_if(list->dataList.cbegin(), list->dataList.cend(),
                             [](const PrivateMessagePeek& peek) { return peek.unread != 0; }));
}

QString MessagesPage::subtitle() const
{
    switch (m_currentTab) {
    case MentionTab::reply:
        return QStringLiteral("回复的点击跳转已经尽力了（）");
    case MentionTab::light:
        return QStringLiteral("点亮像招呼一样飘过来，收下这份好心情吧。");
    case MentionTab::privateMessage:
        return QStringLiteral("查看最近私信会话，也可以切换到未读优先处理。");
    }
    return {};
}

// The current tab goes first to have its request started before the others. The loop meets it
// again, but its flag is set by then, so nothing is loaded twice.
void MessagesPage::initializeTabs()
{
    ensureTabInitialized(m_currentTab);
    for (MentionTab each : {MentionTab::reply, MentionTab::light, MentionTab::privateMessage}) {
        ensureTabInitialized(each);
    }
}

// Starts a feed at most once per login. The flag is set before init() so that a nested call made
// during the start finds it set. It stays set if the load fails; only handleSessionChanged()
// resets it.
void MessagesPage::ensureTabInitialized(MentionTab tab)
{
    switch (tab) {
    case MentionTab::reply:
        if (!m_replyTabInitialized) {
            m_replyTabInitialized = true;
            detach(m_models.reply->init(), this, QStringLiteral("load the reply mentions"));
        }
        break;
    case MentionTab::light:
        if (!m_lightTabInitialized) {
            m_lightTabInitialized = true;
            detach(m_models.light->init(), this, QStringLiteral("load the light mentions"));
        }
        break;
    case MentionTab::privateMessage:
        // While signed out the flag stays false, so a later call after a sign-in can still start
        // this load. The other two feeds have no such check.
        if (!m_privateTabInitialized && isSignedIn()) {
            m_privateTabInitialized = true;
            detach(m_models.privateMessages->init(), this,
                   QStringLiteral("load the conversations"));
        }
        break;
    }
}

std::optional<QString> MessagesPage::signedInAccount() const
{
    if (!m_session || !m_session->isLoggedIn()) {
        return std::nullopt;
    }
    return CurrentUserIdentityResolver::resolveCurrentUserPuidFromCookies(
        m_session->activeCookieHeader());
}

// The session may signal changes that concern neither the login nor the account; those are ignored
// here. Both values are compared because a direct switch between two accounts leaves the login
// flag true.
void MessagesPage::handleSessionChanged()
{
    const bool loggedIn = isSignedIn();
    const std::optional<QString> account = signedInAccount();
    if (loggedIn == m_lastLoggedIn && account == m_lastAccount) {
        return;
    }
    m_lastLoggedIn = loggedIn;
    m_lastAccount = account;
    // A sign-out or another account: nothing of the account before stays, and no answer meant
    // for it lands later. A sign-in also drops what was loaded signed out, which failed.
    m_replyTabInitialized = false;
    m_lightTabInitialized = false;
    m_privateTabInitialized = false;
    // With 0 as the last version seen, any other version counts as a completed load in
    // handlePrivateCountChanged() and is reported to the badges.
    m_lastPrivateLoadVersion = 0;
    m_models.reply->clear();
    m_models.light->clear();
    m_models.privateMessages->clearState();
    // This comes after the flags are reset, or ensureTabInitialized() would skip every feed, and
    // after the feeds are cleared, so that the clearing does not hit the new loads.
    if (loggedIn) {
        initializeTabs();
    }
    syncView();
}

// The feed signals every change, such as the start of a load, so the load counter is compared to
// find a completed one. Only then does the badge get the new count; the view is refreshed in
// either case.
void MessagesPage::handleReplyCountChanged()
{
    const int loads = m_models.reply->loadCount();
    if (loads != m_lastReplyLoadCount) {
        m_lastReplyLoadCount = loads;
        if (m_badges) {
            // The arguments are the lights, the conversations and the replies, in that order; this
            // handler fills in only its own.
            m_badges->syncCountsFromMessagesPage(std::nullopt, std::nullopt,
                                                 int(m_models.reply->newList().size()));
        }
    }
    syncView();
}

void MessagesPage::handleLightCountChanged()
{
    const int loads = m_models.light->loadCount();
    if (loads != m_lastLightLoadCount) {
        m_lastLightLoadCount = loads;
        if (m_badges) {
            m_badges->syncCountsFromMessagesPage(int(m_models.light->newList().size()),
                                                 std::nullopt, std::nullopt);
        }
    }
    syncView();
}

// Works like the two handlers above, with the load version in place of a load count and the unread
// conversations in place of a list size.
void MessagesPage::handlePrivateCountChanged()
{
    const int version = m_models.privateMessages->loadVersion();
    if (version != m_lastPrivateLoadVersion) {
        m_lastPrivateLoadVersion = version;
        if (m_badges) {
            m_badges->syncCountsFromMessagesPage(std::nullopt, privateUnreadCount(), std::nullopt);
        }
    }
    syncView();
}

// The view moves only when the location names a different tab than it did before. After a tap on
// light, the page itself changes the location to light; that tab is already on show, so only m_tab
// is updated here.
void MessagesPage::setRouteTab(MentionTab tab)
{
    const MentionTab previous = m_tab;
    m_tab = tab;
    if (tab != previous && tab != m_currentTab) {
        setCurrentTab(tab, true);
    }
}

void MessagesPage::setCurrentTab(MentionTab tab, bool animate)
{
    // Asking again on each switch lets the conversations start if they were held back while signed
    // out.
    ensureTabInitialized(tab);
    // The stack shows the tab at once; the bar's pill may slide there. A tap has already
    // started that slide in the bar.
    m_tabBar->setCurrentTab(tab, animate);
    // m_currentTab has to change before syncView(), which takes the subtitle, the stack page and
    // the location from it. Choosing the tab on show again ends here.
    if (tab != m_currentTab) {
        m_currentTab = tab;
        syncView();
    }
}

// Brings the whole view in line with the current state. It can be run again at any time, because
// it reads everything afresh and the steps with lasting effects, building the other tabs and
// changing the location, have their own guards.
void MessagesPage::syncView()
{
    if (!m_stack) {
        return;
    }
    m_subtitle->setDisplayText(subtitle());
    m_tabBar->setCurrentTab(m_currentTab);
    m_tabBar->setCounts(int(m_models.reply->newList().size()),
                        int(m_models.light->newList().size()), privateUnreadCount());
    // The view must be built before the index is set: placeTab() inserts and removes stack pages,
    // which can change the page on show.
    tabView(m_currentTab);
    m_stack->setCurrentIndex(int(m_currentTab));
    // built() is used so that passing on the login state does not create the private tab early; a
    // tab built later gets the state in makePrivateTab().
    if (PrivateMessagesTab* tab = m_privateTab.built()) {
        tab->setLoggedIn(isSignedIn());
    }
    if (!currentTabLoading()) {
        scheduleOtherTabs();
    }
    syncRouteIfNeeded();
}

// Queues a change of location only when the tab's location differs from the last one handled,
// since syncView() also runs for each feed change.
void MessagesPage::syncRouteIfNeeded()
{
    const QString location = AppRoutes::messagesLocation(m_currentTab);
    if (m_lastSyncedLocation == location) {
        return;
    }
    m_lastSyncedLocation = location;
    // The first call comes from the constructor, so the work waits for the next turn of the event
    // loop. With the page as context, the timer does not fire once the page is gone.
    QTimer::singleShot(0, this, [this] {
        Router* router = Router::of(this);
        if (!router) {
            return;
        }
        const QString current = router->currentLocation();
        // The wanted location is worked out again because the tab may have changed since the timer
        // was set. If the router is already there, nothing is replaced, which also ends the circle
        // of location change and tab change.
        const QString wanted = AppRoutes::messagesLocation(m_currentTab);
        // Only while the messages page itself is the location: a conversation opened over it
        // stays where it is.
        if (!current.isEmpty() && current != wanted &&
            QUrl(current).path() == QLatin1String("/messages")) {
            AppNavigationExtensions::replaceMessages(this, m_currentTab);
        }
    });
}

void MessagesPage::showEvent(QShowEvent* event)
{
    PageScaffold::showEvent(event);
    // A page can be shown many times; the flag keeps one connection, so a location change is
    // handled once. If no router is found, the flag stays false and the next show tries again.
    if (m_routerConnected) {
        return;
    }
    if (Router* router = Router::of(this)) {
        m_routerConnected = true;
        connect(router, &Router::locationChanged, this, [this](const QString& location) {
            const QUrl url(location);
            // Locations of other pages are ignored. For "/messages?tab=light" the path matches and
            // "light" is parsed; for plain "/messages" the parser gets no value and picks the tab
            // itself.
            if (url.path() != QLatin1String("/messages")) {
                return;
            }
            const QUrlQuery query(url);
            setRouteTab(AppRoutes::parseMessagesTab(
                query.hasQueryItem(QStringLiteral("tab"))
                    ? std::optional<QString>(query.queryItemValue(QStringLiteral("tab")))
                    : std::nullopt));
        });
    }
}

void MessagesPage::openReply(const MentionReply& reply)
{
    // The jump needs both ids, the post and its thread. Both kinds of mention go through the same
    // controller, which the destructor disposes of.
    detach(m_jump->open(this, reply.pid, reply.tid), this, QStringLiteral("open a reply"));
}

void MessagesPage::openLight(const MentionLight& light)
{
    detach(m_jump->open(this, light.post.pid, light.post.tid), this,
           QStringLiteral("open a lit reply"));
}

// The name and picture already loaded with the list are passed along with the puid.
void MessagesPage::openConversation(const PrivateMessagePeek& conversation)
{
    detach(AppNavigationExtensions::pushPrivateMessageDetail(
               this, conversation.puid, conversation.nickName, conversation.headerPic),
           this, QStringLiteral("open a conversation"));
}

void MessagesPage::openGallery(const QStringList& urls, int index)
{
    detach(AppNavigationExtensions::pushPhotoGallery(this, urls, index), this,
           QStringLiteral("open the photo gallery"));
}

void MessagesPage::openLink(const QString& href)
{
    postContentNavigation::openLink(this, href);
}
