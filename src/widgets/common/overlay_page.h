#pragma once

class PageScaffold;
class QWidget;

// A page that a page shows over itself, outside the router (it has no location of its own, like
// the drafts placeholder or the licences): it fills its host, takes the focus on its back button
// and goes when that is pressed. The host takes back for it the way the router's pages do (Esc,
// Alt+Left, the mouse's back button): as a BackInterceptor whose interceptBack() closes the page
// that is shown, so one back closes one page.
namespace overlayPage {

// Shows the page, a child of the host, over the whole host.
void show(PageScaffold* page, QWidget* host);
// Closes the page when it is shown; true when it did.
bool close(PageScaffold* page);
// The page keeps filling its host (from the host's resizeEvent).
void fit(PageScaffold* page, const QWidget* host);

} // namespace overlayPage
