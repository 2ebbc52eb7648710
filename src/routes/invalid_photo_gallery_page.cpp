/*
 * Builds the page that stands in for the gallery when there are no images to show. It offers two
 * ways out: the back button pops or falls back to the thread list, while the panel's button goes
 * straight to the thread list.
 */
#include "routes/invalid_photo_gallery_page.h"

#include "navigation/app_navigation_extensions.h"
#include "router/router.h"
#include "theme/app_icons.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/state_panel.h"

#include <QPushButton>

InvalidPhotoGalleryPage::InvalidPhotoGalleryPage(QWidget* parent)
    : PageScaffold(Frame::appBar, QStringLiteral("图片预览"), parent)
{
    setObjectName(QStringLiteral("invalid-photo-gallery-page"));
    connect(this, &PageScaffold::backRequested, this,
            [this] { AppNavigationExtensions::popOrGoThreadList(this); });

    auto* panel = new StatePanel;
    panel->setIcon({appIcons::imageBrokenVariant, &ColorScheme::onSurfaceVariant});
    panel->setTitle(QStringLiteral("缺少可预览的图片，无法打开图库。"));
    panel->setAction(QStringLiteral("返回首页"), 0, ButtonVariant::filled);
    panel->titleLabel()->setObjectName(QStringLiteral("invalid-photo-gallery-message"));
    panel->actionButton()->setObjectName(QStringLiteral("invalid-photo-gallery-home-button"));
    connect(panel, &StatePanel::actionTriggered, this,
            [this] { AppNavigationExtensions::goThreadList(this); });
    setBody(panel);
}

// The route builder creates the page without a parent, so its router cannot be looked up in the
// constructor. Asking on each show also follows changes of the stack; without a router the back
// button stays hidden.
void InvalidPhotoGalleryPage::showEvent(QShowEvent* event)
{
    PageScaffold::showEvent(event);
    const Router* router = Router::of(this);
    setBackVisible(router && router->canPop());
}
