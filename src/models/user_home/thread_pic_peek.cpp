/*
 * Reads a thread's picture strictly and writes it back under the same keys.
 */
#include "models/user_home/thread_pic_peek.h"

#include "models/strict_json_reading.h"
#include "models/user_home/user_home_reading.h"

using namespace strict_json_reading;

ThreadPicPeek ThreadPicPeek::fromJson(const Json& json)
{
    requireObject(json, "A thread picture");
    ThreadPicPeek pic;
    pic.url = requiredText(json, "url");
    pic.isGif = user_home_reading::flagOne(json, "is_gif");
    pic.width = requiredInteger(json, "width");
    pic.height = requiredInteger(json, "height");
    return pic;
}

Json ThreadPicPeek::toJson() const
{
    Json json = Json::object();
    json["url"] = json::toStd(url);
    // Goes out as a JSON bool; the key is "is_gif" here, unlike the "isGif" of reply pictures.
    json["is_gif"] = isGif;
    json["width"] = width;
    json["height"] = height;
    return json;
}
