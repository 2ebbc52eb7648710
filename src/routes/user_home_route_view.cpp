/*
 * Shows one of two child pages, the user home or the login gate, and swaps them when the session
 * reports a change. The constructor and the change signal both lead to rebuild(), which compares
 * the login state with the last one and replaces the child only when it differs.
 */
#include "routes/user_home_route_view.h"

#include "auth/auth_session_manager.h"
#include "navigation/app_navigation_extensions.h"
#include "navigation/auth_navigation_guard.h"
#include "pages/auth/auth_required_gate_page.h"
#include "pages/user/user_home_page.h"
#include "utils/app_context.h"

#include <QVBoxLayout>

UserHomeRouteView::UserHomeRouteView(AppContext& context, AuthorIdentity identity, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_identity(std::move(identity))
    , m_session(context.tryRead<AuthSessionManager>())
{
    setObjectName(QStringLiteral("user-home-route-view"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (m_session) {
        connect(m_session, &ChangeNotifier::changed, this, &UserHomeRouteView::rebuild);
    }
    rebuild();
}

void UserHomeRouteView::rebuild()
{
    const bool signedIn = m_session && m_session->isLoggedIn();
    // The stored state starts empty, which equals neither true nor false, so the first call always
    // builds a page. Without a session the user counts as signed out.
    if (m_signedIn == signedIn) {
        return;
    }
    m_signedIn = signedIn;
    if (m_page) {
        // Deletion waits for the event loop, as the change may arrive while the old page is still
        // handling an event; hiding it keeps both pages from showing together until then.
        m_page->hide();
        m_page->deleteLater();
    }
    if (signedIn) {
        // The page leaves through its own back buttons.
        m_page = new UserHomePage(m_context, m_identity, this);
    } else {
        m_page = new AuthRequiredGatePage(
            AuthGuardPolicy::userHome(), false,
            [](QWidget* context) -> QCoro::Task<> {
                auto login = AppNavigationExtensions::pushLogin(context);
                co_await std::move(login);
            },
            [guard = QPointer<UserHomeRouteView>(this)] {
                if (guard) {
                    AppNavigationExtensions::popOrGoThreadList(guard);
                }
            },
            QStringLiteral("登录后可访问用户主页。"), this);
    }
    m_layout->addWidget(m_page);
    m_page->show();
}
