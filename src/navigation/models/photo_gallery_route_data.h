#pragma once

#include <QStringList>
#include <QVariant>

#include <optional>

// What the gallery route carries in its extra value.
struct PhotoGalleryRouteData {
    QStringList imageUrls;
    std::optional<QStringList> saveImageUrls;
    int initialIndex = 0;
    std::optional<QVariantList> heroTags;

    QVariantMap toExtra() const;
    // None for anything the gallery cannot show.
    static std::optional<PhotoGalleryRouteData> tryParse(const QVariant& extra);

    QVariant heroTagAt(int index) const;
    QString saveImageUrlAt(int index) const;
};
