#include "pages/media/photo_gallery_page.h"

PhotoGalleryPage::PhotoGalleryPage(AppContext&, PhotoGalleryRouteData data, QWidget* parent)
    : ComingSoonPage(QStringLiteral("photo-gallery-page"), QStringLiteral("图片预览"), parent)
    , m_data(std::move(data))
{}
