/*
 * Builds one reply from its map, combining plain fields with the shared author, time, visibility
 * and quote parsers. The video fields are kept as received and normalised only when the resolved
 * accessors are called.
 */
#include "models/thread/single_reply_floor.h"

#include "models/thread/thread_record_reading.h"

#include <array>

namespace {

// Tries the keys in order and takes the first positive number, so the array order is the priority.
// With "floor" 0 and "floorNum" 12 the answer is 12.
std::optional<int> parseServerFloorNumber(const Json& map)
{
    static constexpr std::array<std::string_view, 7> keys = {
        "floor", "floorNum", "floorNo", "postFloor", "louNum", "replyFloor", "sequence"};
    for (const std::string_view key : keys) {
        const Json& value = json::member(map, key);
        if (value.is_null()) {
            continue;
        }
        const qint64 number = model_parsing::parseInt(value);
        if (number > 0) {
            // The number is 64-bit, so it is clamped to fit the int result.
            return thread_record_reading::clampToInt(number);
        }
    }
    return std::nullopt;
}

} // namespace

SingleReplyFloor SingleReplyFloor::fromJson(const Json& map)
{
    using namespace thread_record_reading;
    SingleReplyFloor reply;
    reply.pid = text(map, "pid");
    reply.count = integer(map, "count");
    reply.isStarter = flag(map, "isStarter");
    reply.replyNum = integer(map, "replyNum");
    reply.content = text(map, "content");
    reply.video = optionalText(map, "video");
    reply.videoCover = optionalText(map, "videoCover");
    reply.serverFloorNumber = parseServerFloorNumber(map);
    reply.meta = FloorMeta::fromJson(map, parseReplyAuthor(map));
    reply.visibility = ReplyVisibility::fromJson(map);
    // A quote without a "pid" key gives none, and the reply itself is still read.
    reply.quote = parseReplyQuote(json::member(map, "quote"));
    return reply;
}

std::optional<QString> SingleReplyFloor::resolvedReplyVideoCover() const
{
    return thread_record_reading::normalizeMediaField(videoCover);
}

std::optional<QString> SingleReplyFloor::resolvedReplyVideoUrl() const
{
    return thread_record_reading::normalizeMediaField(video);
}

// Judged on the normalised fields, not the raw ones; a cover alone is enough, even without a video
// address.
bool SingleReplyFloor::hasInlineVideo() const
{
    return resolvedReplyVideoUrl().has_value() || resolvedReplyVideoCover().has_value();
}
