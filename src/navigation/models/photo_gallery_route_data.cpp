/*
 * Packs the gallery's arguments into the map that travels as a route's extra value, and checks
 * such a map when it is read back. tryParse refuses the whole map for a bad list or an index out
 * of range, so parsed data has at least one image and an initial index that points at one. The two
 * lookups then give the hero tag and the save address of an image, falling back to its entry in
 * imageUrls.
 */
#include "navigation/models/photo_gallery_route_data.h"

#include "utils/text_rules.h"

namespace {

bool isAbsent(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// The trimmed texts of a list of texts, none of them empty; none for anything else.
std::optional<QStringList> trimmedTexts(const QVariant& value)
{
    // The type is checked instead of relying on toList, which gives an empty list for other types
    // and would hide the mismatch.
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) {
        return std::nullopt;
    }
    QStringList texts;
    for (const QVariant& item : value.toList()) {
        if (item.typeId() != QMetaType::QString) {
            return std::nullopt;
        }
        const QString trimmed = text::trimmed(item.toString());
        // One blank entry refuses the whole list; dropping it would shift the later entries away
        // from their indexes.
        if (trimmed.isEmpty()) {
            return std::nullopt;
        }
        texts.append(trimmed);
    }
    return texts;
}

bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

// The keys must match those tryParse reads. Absent optional lists are left out, which tryParse
// reads as absent again.
QVariantMap PhotoGalleryRouteData::toExtra() const
{
    QVariantMap extra;
    extra.insert(QStringLiteral("imageUrls"), imageUrls);
    if (saveImageUrls) {
        extra.insert(QStringLiteral("saveImageUrls"), *saveImageUrls);
    }
    extra.insert(QStringLiteral("initialIndex"), initialIndex);
    if (heroTags) {
        extra.insert(QStringLiteral("heroTags"), *heroTags);
    }
    return extra;
}

std::optional<PhotoGalleryRouteData> PhotoGalleryRouteData::tryParse(const QVariant& extra)
{
    if (extra.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap map = extra.toMap();
    PhotoGalleryRouteData data;
    const auto images = trimmedTexts(map.value(QStringLiteral("imageUrls")));
    if (!images || images->isEmpty()) {
        return std::nullopt;
    }
    data.imageUrls = *images;

    const QVariant saves = map.value(QStringLiteral("saveImageUrls"));
    if (!isAbsent(saves)) {
        data.saveImageUrls = trimmedTexts(saves);
        // Save addresses are matched to images by position, so three images need exactly three of
        // them.
        if (!data.saveImageUrls || data.saveImageUrls->size() != data.imageUrls.size()) {
            return std::nullopt;
        }
    }

    const QVariant index = map.value(QStringLiteral("initialIndex"));
    // A missing index, or one that is not stored as an integer, such as the text "2", counts as 0
    // and does not refuse the map.
    const qint64 initial = isInteger(index) ? index.toLongLong() : 0;
    // With three images 0 to 2 pass and 3 is refused. The check also keeps the value within int
    // for the cast below.
    if (initial < 0 || initial >= data.imageUrls.size()) {
        return std::nullopt;
    }
    data.initialIndex = int(initial);

    const QVariant tags = map.value(QStringLiteral("heroTags"));
    if (!isAbsent(tags)) {
        if (tags.typeId() != QMetaType::QVariantList && tags.typeId() != QMetaType::QStringList) {
            return std::nullopt;
        }
        const QVariantList list = tags.toList();
        // Tags may be of differing types but none may be absent. Their number is not compared with
        // the images, as heroTagAt covers a short list.
        for (const QVariant& tag : list) {
            if (isAbsent(tag)) {
                return std::nullopt;
            }
        }
        data.heroTags = list;
    }
    return data;
}

// An image without its own tag uses its address as the tag. An index outside both lists gives an
// empty text instead of failing.
QVariant PhotoGalleryRouteData::heroTagAt(int index) const
{
    if (heroTags && index >= 0 && index < heroTags->size()) {
        return heroTags->at(index);
    }
    return imageUrls.value(index);
}

QString PhotoGalleryRouteData::saveImageUrlAt(int index) const
{
    // The blank check matters for data filled in directly, which has not been through tryParse.
    if (saveImageUrls && index >= 0 && index < saveImageUrls->size() &&
        !text::trimmed(saveImageUrls->at(index)).isEmpty()) {
        return saveImageUrls->at(index);
    }
    return imageUrls.value(index);
}
