/*
 * Reads and writes the video record attached to a reply. Members go through the strict readers,
 * which throw on bad input, except for the duration, which falls back to 0 and so cannot make the
 * whole reply unreadable.
 */
#include "models/user_home/user_home_reply_video_peek.h"

#include "models/strict_json_reading.h"

using namespace strict_json_reading;

namespace {

qint64 lenientDuration(const Json& value)
{
    if (value.is_null()) {
        return 0;
    }
    // The JSON library stores a parsed non-negative integer as unsigned, so 15 takes the text
    // route below and still gives 15. That route also checks the range: 9223372036854775808, one
    // above the qint64 maximum, fails the conversion and gives 0 instead of wrapping to a negative
    // number.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<qint64>();
    }
    bool ok = false;
    const qint64 number = json::textForm(value).toLongLong(&ok);
    return ok ? number : 0;
}

} // namespace

UserHomeReplyVideoPeek UserHomeReplyVideoPeek::fromJson(const Json& json)
{
    requireObject(json, "A reply video");
    UserHomeReplyVideoPeek video;
    video.vid = requiredInteger(json, "vid");
    video.tid = requiredInteger(json, "tid");
    video.pid = requiredInteger(json, "pid");
    video.puid = requiredInteger(json, "puid");
    video.fromUrl = requiredText(json, "from_url");
    video.src = requiredText(json, "src");
    video.img = requiredText(json, "img");
    video.width = requiredInteger(json, "width");
    video.height = requiredInteger(json, "height");
    // Takes the member's value instead of its key, so a missing duration reaches the helper as
    // null and does not throw.
    video.duration = lenientDuration(json::member(json, "duration"));
    video.size = requiredInteger(json, "size");
    video.expire = requiredInteger(json, "expire");
    video.playNum = requiredInteger(json, "play_num");
    video.origin = optionalText(json, "origin");
    video.bulletCommentNum = requiredInteger(json, "bullet_comment_num");
    video.status = requiredInteger(json, "status");
    video.addtime = requiredInteger(json, "addtime");
    video.humanSize = optionalInteger(json, "humanSize");
    return video;
}

Json UserHomeReplyVideoPeek::toJson() const
{
    Json json = Json::object();
    json["vid"] = vid;
    json["tid"] = tid;
    json["pid"] = pid;
    json["puid"] = puid;
    json["from_url"] = json::toStd(fromUrl);
    json["src"] = json::toStd(src);
    json["img"] = json::toStd(img);
    json["width"] = width;
    json["height"] = height;
    json["duration"] = duration;
    json["size"] = size;
    json["expire"] = expire;
    json["play_num"] = playNum;
    json["origin"] = orNull(origin);
    json["bullet_comment_num"] = bulletCommentNum;
    json["status"] = status;
    json["addtime"] = addtime;
    json["humanSize"] = orNull(humanSize);
    return json;
}
