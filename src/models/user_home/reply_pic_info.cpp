/*
 * Reads a reply's picture strictly, stopping at the first required member that fails, and writes
 * it back under the same keys.
 */
#include "models/user_home/reply_pic_info.h"

#include "models/strict_json_reading.h"
#include "models/user_home/user_home_reading.h"

using namespace strict_json_reading;

ReplyPicInfo ReplyPicInfo::fromJson(const Json& json)
{
    requireObject(json, "A reply picture");
    ReplyPicInfo pic;
    pic.url = requiredText(json, "url");
    pic.height = requiredInteger(json, "height");
    pic.width = requiredInteger(json, "width");
    pic.count = requiredInteger(json, "count");
    pic.isGif = user_home_reading::flagOne(json, "isGif");
    return pic;
}

Json ReplyPicInfo::toJson() const
{
    Json json = Json::object();
    json["url"] = json::toStd(url);
    json["height"] = height;
    json["width"] = width;
    json["count"] = count;
    // Goes out as a JSON bool, whatever form the flag had when it was read.
    json["isGif"] = isGif;
    return json;
}
