#pragma once

#include "utils/json.h"

#include <QString>

// One picture shown with a thread of a user's lists.
struct ThreadPicPeek {
    QString url;
    bool isGif = false;
    qint64 width = 0;
    qint64 height = 0;

    // Throws JsonFormatException.
    static ThreadPicPeek fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const ThreadPicPeek& other) const = default;
};
