#include "routes/route_pages.h"

#include "router/app_navigation_extensions.h"
#include "routes/route_error_page.h"
#include "widgets/common/coming_soon_page.h"

namespace routePages {

QWidget* invalidParameters(const QString& message)
{
    return new RouteErrorPage(message);
}

void wireBack(ComingSoonPage* page, bool showBack)
{
    page->setBackVisible(showBack);
    QObject::connect(page, &ComingSoonPage::backRequested, page,
                     [page] { AppNavigationExtensions::popOrGoThreadList(page); });
}

} // namespace routePages
