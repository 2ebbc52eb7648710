#pragma once

#include "utils/json.h"

#include <QString>

// The video of a thread of a user's lists.
struct ThreadVideoPeek {
    qint64 duration = 0;
    qint64 vid = 0;
    // The cover image.
    QString img;
    qint64 size = 0;
    qint64 width = 0;
    qint64 height = 0;
    qint64 playNum = 0;
    QString url;
    qint64 bulletCommentNum = 0;

    // Throws JsonFormatException.
    static ThreadVideoPeek fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const ThreadVideoPeek& other) const = default;
};
