/*
 * Declares the gallery route, whose images travel in the route's extra data and not in its path,
 * so the bare location "/gallery" does not name them.
 */
#include "routes/media_routes.h"

#include "navigation/models/photo_gallery_route_data.h"
#include "pages/media/photo_gallery_page.h"
#include "routes/invalid_photo_gallery_page.h"
#include "utils/app_context.h"

namespace mediaRoutes {

std::vector<RouteDefinition> mediaRoutes()
{
    RouteDefinition gallery;
    gallery.path = QStringLiteral("/gallery");
    gallery.name = QStringLiteral("photoGallery");
    gallery.builder = [](AppContext& context, const RouteState& state) -> QWidget* {
        const auto data = PhotoGalleryRouteData::tryParse(state.extra);
        if (!data) {
            return new InvalidPhotoGalleryPage;
        }
        return new PhotoGalleryPage(context, *data);
    };
    gallery.page.transition = PageTransitionKind::fade;
    gallery.page.forwardMs = 300;
    gallery.page.reverseMs = 300;
    return {gallery};
}

} // namespace mediaRoutes
