#pragma once

#include <QString>

class PageScaffold;
class QWidget;

// Small helpers the route lists share.
namespace routePages {

// The error page for a location whose values do not pass their checks.
QWidget* invalidParameters(const QString& message);
// A page pushed over others: its back button leaves it, or goes to the thread list.
void wireBack(PageScaffold* page, bool showBack);

} // namespace routePages
