#pragma once

#include "router/models/photo_gallery_route_data.h"
#include "widgets/common/coming_soon_page.h"

class AppContext;

// The images of a post, one at a time. Not available yet; says so.
class PhotoGalleryPage final : public ComingSoonPage {
    Q_OBJECT

public:
    PhotoGalleryPage(AppContext& context, PhotoGalleryRouteData data, QWidget* parent = nullptr);

    const PhotoGalleryRouteData& data() const { return m_data; }

private:
    PhotoGalleryRouteData m_data;
};
