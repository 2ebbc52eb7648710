#pragma once

#include "utils/json.h"

#include <QString>
#include <QUrl>

#include <optional>

// One picture of a reply mention, read strictly (JsonFormatException on a broken rule).
struct ReplyPic {
    // The address as the forum gave it ("url").
    QString rawUrl;
    qint64 isGif = 0;
    qint64 width = 0;
    qint64 height = 0;

    static ReplyPic fromJson(const Json& json);
    Json toJson() const;

    // The picture as an http or https address; none when it is no such address.
    std::optional<QUrl> url() const;

    bool operator==(const ReplyPic& other) const = default;
};
