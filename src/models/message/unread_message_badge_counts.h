#pragma once

#include <QHashFunctions>

#include <optional>

// The unread notification counts of the signed-in user; never negative when read from the
// forum.
struct UnreadMessageBadgeCounts {
    int lightCount = 0;
    int followCount = 0;
    int replyCount = 0;
    int privateMessageCount = 0;

    // A copy with the given counts; the follow count is only ever read from the forum.
    UnreadMessageBadgeCounts copyWith(std::optional<int> light, std::optional<int> reply,
                                      std::optional<int> privateMessage) const
    {
        UnreadMessageBadgeCounts copy = *this;
        copy.lightCount = light.value_or(lightCount);
        copy.replyCount = reply.value_or(replyCount);
        copy.privateMessageCount = privateMessage.value_or(privateMessageCount);
        return copy;
    }

    bool operator==(const UnreadMessageBadgeCounts& other) const = default;
};

inline size_t qHash(const UnreadMessageBadgeCounts& counts, size_t seed = 0)
{
    return qHashMulti(seed, counts.lightCount, counts.followCount, counts.replyCount,
                      counts.privateMessageCount);
}
