/*
 * Reads and writes one picture of a reply mention, keeping its address as raw text that url checks
 * only when asked.
 */
#include "models/mention/reply_pic.h"

#include "models/record_values.h"
#include "models/strict_json_reading.h"

using namespace strict_json_reading;

ReplyPic ReplyPic::fromJson(const Json& json)
{
    requireObject(json, "A picture");
    ReplyPic pic;
    pic.rawUrl = requiredText(json, "url");
    // Kept as the integer received, not turned into a bool, so toJson writes the same number back.
    pic.isGif = requiredInteger(json, "is_gif");
    pic.width = requiredInteger(json, "width");
    pic.height = requiredInteger(json, "height");
    return pic;
}

Json ReplyPic::toJson() const
{
    Json json = Json::object();
    json["url"] = json::toStd(rawUrl);
    json["is_gif"] = isGif;
    json["width"] = width;
    json["height"] = height;
    return json;
}

std::optional<QUrl> ReplyPic::url() const
{
    return record_values::webAddress(rawUrl);
}
