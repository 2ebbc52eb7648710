/*
 * Carries the optional context texts of a reply to and from a route's extra value. toExtra writes
 * the texts that are set, and tryParse reads them back under the same keys through readText,
 * telling an absent extra, which is fine, from a malformed one, which is refused.
 */
#include "navigation/models/thread_reply_composer_route_data.h"

#include "utils/text_rules.h"

namespace {

// False for a member that is present but not text.
bool readText(const QVariantMap& map, const QString& key, std::optional<QString>& out)
{
    const auto it = map.constFind(key);
    // An absent member counts as success and leaves out untouched, so the field stays unset.
    if (it == map.constEnd() || !it->isValid() || it->isNull()) {
        return true;
    }
    if (it->typeId() != QMetaType::QString) {
        return false;
    }
    // Blank text is kept as a set but empty string, which differs from an unset field.
    out = text::trimmed(it->toString());
    return true;
}

} // namespace

std::optional<ThreadReplyComposerRouteData>
ThreadReplyComposerRouteData::tryParse(const QVariant& extra)
{
    if (!extra.isValid() || extra.isNull()) {
        return ThreadReplyComposerRouteData{};
    }
    if (extra.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap map = extra.toMap();
    ThreadReplyComposerRouteData data;
    // One member of the wrong type refuses the whole map, even if the other was read well.
    if (!readText(map, QStringLiteral("contextLabel"), data.contextLabel) ||
        !readText(map, QStringLiteral("contextPreview"), data.contextPreview)) {
        return std::nullopt;
    }
    return data;
}

QVariantMap ThreadReplyComposerRouteData::toExtra() const
{
    QVariantMap map;
    // An unset text leaves its key out; an empty one is still written.
    if (contextLabel) {
        map.insert(QStringLiteral("contextLabel"), *contextLabel);
    }
    if (contextPreview) {
        map.insert(QStringLiteral("contextPreview"), *contextPreview);
    }
    return map;
}
