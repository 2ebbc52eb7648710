/*
 * Maps one thread list row between the forum's JSON and its typed form. Reading stops at the first
 * required member that fails, so a caller gets a whole row or an exception. Both methods spell out
 * the same keys, which mix snake_case and camelCase; a key changed in one has to change in the
 * other, or written rows no longer read back.
 */
#include "models/thread_list/single_thread_title.h"

#include "models/strict_json_reading.h"

using namespace strict_json_reading;

SingleThreadTitle SingleThreadTitle::fromJson(const Json& json)
{
    requireObject(json, "A thread list row");
    SingleThreadTitle row;
    row.fid = requiredInteger(json, "fid");
    // Kept as the number received and not turned into a bool, so toJson writes the same number
    // again.
    row.isGif = requiredInteger(json, "is_gif");
    row.replys = requiredInteger(json, "replys");
    row.userName = requiredText(json, "user_name");
    row.coverHeight = requiredInteger(json, "cover_height");
    row.title = requiredText(json, "title");
    row.type = requiredInteger(json, "type");
    row.tid = requiredInteger(json, "tid");
    row.lightReplys = requiredInteger(json, "light_replys");
    row.puid = requiredInteger(json, "puid");
    row.coverWidth = requiredInteger(json, "cover_width");
    row.imageCount = requiredInteger(json, "image_count");
    // Four members may be absent: zoneId, threadType, contentType and isPinned.
    row.zoneId = optionalInteger(json, "zoneId");
    row.recommends = requiredInteger(json, "recommends");
    row.time = requiredText(json, "time");
    row.threadType = optionalText(json, "threadType");
    row.contentType = optionalInteger(json, "contentType");
    row.isPinned = optionalBool(json, "isPinned");
    return row;
}

Json SingleThreadTitle::toJson() const
{
    Json json = Json::object();
    json["fid"] = fid;
    json["is_gif"] = isGif;
    json["replys"] = replys;
    json["user_name"] = json::toStd(userName);
    json["cover_height"] = coverHeight;
    json["title"] = json::toStd(title);
    json["type"] = type;
    json["tid"] = tid;
    json["light_replys"] = lightReplys;
    json["puid"] = puid;
    json["cover_width"] = coverWidth;
    json["image_count"] = imageCount;
    json["zoneId"] = orNull(zoneId);
    json["recommends"] = recommends;
    json["time"] = json::toStd(time);
    json["threadType"] = orNull(threadType);
    json["contentType"] = orNull(contentType);
    json["isPinned"] = orNull(isPinned);
    return json;
}

std::optional<QString> SingleThreadTitle::openableTid() const
{
    // Only a minus sign could keep the number from being all digits: -5 gives none, while 0 passes
    // and gives "0".
    if (tid < 0) {
        return std::nullopt;
    }
    return QString::number(tid);
}
