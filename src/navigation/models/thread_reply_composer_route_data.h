#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The context a reply route carries in its extra value.
struct ThreadReplyComposerRouteData {
    std::optional<QString> contextLabel;
    std::optional<QString> contextPreview;

    // An absent extra gives empty data; a map with text (or absent) members gives their trimmed
    // texts; anything else gives none.
    static std::optional<ThreadReplyComposerRouteData> tryParse(const QVariant& extra);
    QVariantMap toExtra() const;

    friend bool operator==(const ThreadReplyComposerRouteData&,
                           const ThreadReplyComposerRouteData&) = default;
};
