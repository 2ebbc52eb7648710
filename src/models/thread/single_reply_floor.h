#pragma once

#include "models/thread/floor_meta.h"
#include "models/thread/reply_quote.h"
#include "models/thread/reply_visibility.h"
#include "utils/json.h"

#include <QString>

#include <optional>

// One reply of a thread page, a lighted reply or a sub-reply.
struct SingleReplyFloor {
    QString pid;
    // The floor number the forum gives, when positive.
    std::optional<int> serverFloorNumber;
    // Light count.
    int count = 0;
    bool isStarter = false;
    // Number of sub-replies.
    int replyNum = 0;
    QString content;
    std::optional<QString> video;
    std::optional<QString> videoCover;
    FloorMeta meta;
    ReplyVisibility visibility;
    std::optional<ReplyQuote> quote;

    // Throws std::invalid_argument when an "author" is not a map, std::out_of_range for a
    // time beyond the representable range.
    static SingleReplyFloor fromJson(const Json& map);

    std::optional<QString> resolvedReplyVideoCover() const;
    std::optional<QString> resolvedReplyVideoUrl() const;
    bool hasInlineVideo() const;
};
