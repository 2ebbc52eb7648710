#pragma once

#include "utils/json.h"

#include <QString>
#include <QUrl>

#include <optional>

// One picture of a message card; the sizes are stored, not used for layout.
struct CardPmImage {
    QString url;
    qint64 height = 0;
    qint64 width = 0;
    qint64 isGif = 0;

    static CardPmImage fromJson(const Json& json);
    Json toJson() const;

    // The picture as an http or https address; none when it is no such address.
    std::optional<QUrl> imageUrl() const;

    bool operator==(const CardPmImage& other) const = default;
};
