/*
 * Builds the error page from a message and optional details, shown in one panel. The back button
 * pops or falls back to the thread list, and the panel's button goes there directly.
 */
#include "routes/route_error_page.h"

#include "navigation/app_navigation_extensions.h"
#include "router/router.h"
#include "theme/app_icons.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/state_panel.h"

#include <QLabel>
#include <QPushButton>

// title() can be called before the base class is constructed because it is static and touches no
// member.
RouteErrorPage::RouteErrorPage(const QString& message, const std::optional<QString>& details,
                               QWidget* parent)
    : PageScaffold(Frame::appBar, title(), parent)
    , m_message(message)
    , m_details(details)
{
    setObjectName(QStringLiteral("route-error-page"));
    connect(this, &PageScaffold::backRequested, this,
            [this] { AppNavigationExtensions::popOrGoThreadList(this); });

    auto* panel = new StatePanel;
    panel->setIcon({appIcons::alertCircleOutline, &ColorScheme::error});
    panel->setTitle(message);
    // The panel takes a plain string, so absent details become an empty one; details() still tells
    // absent from empty.
    panel->setDetails(details.value_or(QString()));
    panel->setAction(QStringLiteral("返回首页"), 0, ButtonVariant::filled);
    panel->iconWidget()->setObjectName(QStringLiteral("route-error-icon"));
    panel->titleLabel()->setObjectName(QStringLiteral("route-error-message"));
    panel->detailsLabel()->setObjectName(QStringLiteral("route-error-details"));
    panel->actionButton()->setObjectName(QStringLiteral("route-error-home-button"));
    connect(panel, &StatePanel::actionTriggered, this,
            [this] { AppNavigationExtensions::goThreadList(this); });
    setBody(panel);
}

// The back button depends on the stack the page sits in, which is known only once the page is
// placed in a navigator. It is worked out anew on each show and stays hidden when no router is
// found.
void RouteErrorPage::showEvent(QShowEvent* event)
{
    PageScaffold::showEvent(event);
    const Router* router = Router::of(this);
    setBackVisible(router && router->canPop());
}
