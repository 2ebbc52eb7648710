/*
 * Reads and writes the video shown with a thread. Reading requires all nine members and throws at
 * the first that fails, so a half-filled video is not returned.
 */
#include "models/user_home/thread_video_peek.h"

#include "models/strict_json_reading.h"

using namespace strict_json_reading;

ThreadVideoPeek ThreadVideoPeek::fromJson(const Json& json)
{
    requireObject(json, "A thread video");
    ThreadVideoPeek video;
    video.duration = requiredInteger(json, "duration");
    video.vid = requiredInteger(json, "vid");
    video.img = requiredText(json, "img");
    video.size = requiredInteger(json, "size");
    video.width = requiredInteger(json, "width");
    video.height = requiredInteger(json, "height");
    video.playNum = requiredInteger(json, "play_num");
    video.url = requiredText(json, "url");
    video.bulletCommentNum = requiredInteger(json, "bullet_comment_num");
    return video;
}

Json ThreadVideoPeek::toJson() const
{
    Json json = Json::object();
    // These nine keys have to match the ones fromJson requires; leaving one out would make the
    // written object unreadable, since none of them is optional there.
    json["duration"] = duration;
    json["vid"] = vid;
    json["img"] = json::toStd(img);
    json["size"] = size;
    json["width"] = width;
    json["height"] = height;
    json["play_num"] = playNum;
    json["url"] = json::toStd(url);
    json["bullet_comment_num"] = bulletCommentNum;
    return json;
}
