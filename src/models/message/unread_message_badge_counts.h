#pragma once

// The unread notification counts of the signed-in user; never negative when read from the
// forum.
struct UnreadMessageBadgeCounts {
    int lightCount = 0;
    int followCount = 0;
    int replyCount = 0;
    int privateMessageCount = 0;

    bool operator==(const UnreadMessageBadgeCounts& other) const = default;
};
