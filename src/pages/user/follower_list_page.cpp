/*
 * Switches between a follower list and a full-page notice as the signed-in identity changes. Each
 * change signal leads to sync(), which compares the identity with the record of what is shown and
 * rebuilds only on a difference. The list is the scaffold's body, while the notice is a separate
 * child laid over the whole page, so each switch has to remove the other one.
 */
#include "pages/user/follower_list_page.h"

#include "navigation/app_navigation_extensions.h"
#include "navigation/app_routes.h"
#include "pages/user/follower_list_view.h"
#include "services/media/image_loader.h"
#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "viewModels/user/message_follower_list_view_model.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/state_panel.h"
#include "widgets/user/user_page_icons.h"

#include <QPushButton>

// Both services are optional: without an identity controller nothing is connected and the page
// stays on the login notice.
FollowerListPage::FollowerListPage(AppContext& context, QWidget* parent)
    : PageScaffold(Frame::appBar, QStringLiteral("关注"), parent)
    , m_identity(context.tryRead<CurrentUserIdentityController>())
    , m_context(context)
    , m_images(context.tryRead<ImageLoader>())
{
    setObjectName(QStringLiteral("follower-list-page"));
    if (m_identity) {
        connect(m_identity, &ChangeNotifier::changed, this, &FollowerListPage::sync);
    }
    sync();
}

FollowerListView* FollowerListPage::listView() const
{
    return m_list;
}

// Has to tolerate repeated calls, as the identity may signal changes that do not touch the puid.
// The three record fields are updated together with the widgets, or the comparisons at the top of
// each branch would go wrong.
void FollowerListPage::sync()
{
    const bool signedIn = m_identity && m_identity->identity().isAuthenticated;
    const std::optional<QString> puid =
        signedIn ? text::trimOrAbsent(m_identity->identity().puid) : std::nullopt;
    if (!signedIn || !puid) {
        // Returns only if the same notice is already up. Going from a missing puid to signed out
        // fails the last comparison and swaps the notice; coming from a list fails the one before
        // it.
        if (m_started && !m_shownPuid && m_shownSignedOut == !signedIn) {
            return;
        }
        m_started = true;
        m_shownPuid.reset();
        m_shownSignedOut = !signedIn;
        // The list and its view model go with the body.
        setBody(nullptr);
        showNotice(!signedIn);
        return;
    }
    // The same account keeps its list, and with it the loaded followers.
    if (m_started && m_shownPuid == puid) {
        return;
    }
    MessageFollowerListViewModel* model =
        MessageFollowerListViewModel::fromContext(m_context, *puid);
    // Returns before the record is touched, so the next identity change tries again.
    if (!model) {
        return;
    }
    m_started = true;
    m_shownPuid = puid;
    // Deleting clears the guarded pointer, so notice() returns null and resizeEvent() skips it.
    delete m_notice;
    auto* list = new FollowerListView(model, m_images);
    connect(list, &FollowerListView::followerTapped, this, [this](qint64 uid) {
        detach(AppNavigationExtensions::pushUserHome(
                   this, UserHomeIdentityOptions{std::nullopt, QString::number(uid)}),
               this, QStringLiteral("open a follower's user home"));
    });
    m_list = list;
    setBody(list);
}

// Replaces an existing notice, so at most one lies over the page. The notice is a scaffold of its
// own with its own back signal, which is why that signal is connected here.
void FollowerListPage::showNotice(bool signedOut)
{
    delete m_notice;
    auto* notice = new PageScaffold(Frame::feedback, QString(), this);
    notice->setObjectName(signedOut ? QStringLiteral("followers-login-required")
                                    : QStringLiteral("followers-identity-missing"));
    auto* panel = new StatePanel;
    if (signedOut) {
        panel->setIcon({userPageIcons::accountPlus, &ColorScheme::primary});
        panel->setTitle(loginNotice);
        panel->setAction(QStringLiteral("去登录"), appIcons::login, ButtonVariant::filled);
        panel->actionButton()->setObjectName(QStringLiteral("followers-login-button"));
        connect(panel, &StatePanel::actionTriggered, this, [this] {
            detach(AppNavigationExtensions::pushLogin(this), this,
                   QStringLiteral("open the login page"));
        });
    } else {
        panel->setIcon({userPageIcons::accountSearch, &ColorScheme::error});
        panel->setTitle(identityNotice);
    }
    panel->titleLabel()->setObjectName(QStringLiteral("followers-notice-text"));
    notice->setBody(panel);
    connect(notice, &PageScaffold::backRequested, this,
            [this] { AppNavigationExtensions::popOrGoThreadList(this); });
    m_notice = notice;
    // No layout manages the overlay, so it is sized by hand here and again in resizeEvent(). A
    // child added to a visible parent stays hidden until show(), and raise() puts it above the
    // page's own widgets.
    notice->setGeometry(rect());
    notice->show();
    notice->raise();
}

void FollowerListPage::resizeEvent(QResizeEvent* event)
{
    PageScaffold::resizeEvent(event);
    if (m_notice) {
        m_notice->setGeometry(rect());
    }
}
