#pragma once

#include "models/thread/floor_meta.h"
#include "utils/json.h"

#include <QString>

#include <optional>

// The main post of a thread.
struct ThreadMain {
    QString tid;
    QString title;
    std::optional<QString> videoCover;
    std::optional<QString> video;
    int replies = 0;
    int recommend = 0;
    int read = 0;
    bool hasVideo = false;
    // The post HTML holds a poll.
    bool hasVote = false;
    QString content;
    FloorMeta meta;

    // Throws std::invalid_argument when "author" is not a map, std::out_of_range for a time
    // beyond the representable range.
    static ThreadMain fromJson(const Json& map);

    std::optional<QString> resolvedVideoCover() const;
    std::optional<QString> resolvedVideoUrl() const;
    bool isVideoThread() const;

    // True when the HTML holds an element matching [data-type="vote"].
    static bool detectVote(const QString& html);
};
