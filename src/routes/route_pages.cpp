/*
 * Gives the route modules a common error page and a common back button behaviour.
 */
#include "routes/route_pages.h"

#include "navigation/app_navigation_extensions.h"
#include "routes/route_error_page.h"
#include "widgets/common/page_scaffold.h"

namespace routePages {

QWidget* invalidParameters(const QString& message)
{
    return new RouteErrorPage(message);
}

// The page is also the connection's context, so the handler goes away with it.
void wireBack(PageScaffold* page, bool showBack)
{
    page->setBackVisible(showBack);
    QObject::connect(page, &PageScaffold::backRequested, page,
                     [page] { AppNavigationExtensions::popOrGoThreadList(page); });
}

} // namespace routePages
