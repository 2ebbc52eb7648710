#pragma once

#include "utils/json.h"

#include <QString>

// One picture of a reply of a user's reply list.
struct ReplyPicInfo {
    QString url;
    qint64 height = 0;
    qint64 width = 0;
    qint64 count = 0;
    bool isGif = false;

    // Throws JsonFormatException.
    static ReplyPicInfo fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const ReplyPicInfo& other) const = default;
};
