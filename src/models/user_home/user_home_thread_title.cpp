/*
 * Converts one thread entry of a user's lists between JSON and its record, and derives local times
 * from the stored seconds. Reading checks that the value is an object and then takes member after
 * member; a required one that fails throws and ends the read. Pictures and the video are handed to
 * their own record types. Writing uses the same keys and gives null for optional members without a
 * value.
 */
#include "models/user_home/user_home_thread_title.h"

#include "models/record_values.h"
#include "models/strict_json_lists.h"
#include "models/user_home/user_home_reading.h"

using namespace strict_json_reading;

UserHomeThreadTitle UserHomeThreadTitle::fromJson(const Json& json)
{
    requireObject(json, "A thread");
    UserHomeThreadTitle thread;
    thread.fid = requiredInteger(json, "fid");
    thread.createTime = requiredInteger(json, "create_time");
    thread.lastpostTime = requiredInteger(json, "lastpost_time");
    thread.type = requiredText(json, "type");
    thread.title = requiredText(json, "title");
    thread.tid = requiredInteger(json, "tid");
    thread.visits = requiredInteger(json, "visits");
    thread.puid = requiredInteger(json, "puid");
    thread.replies = requiredInteger(json, "replies");
    thread.nickname = requiredText(json, "nickname");
    thread.topicLogo = requiredText(json, "topic_logo");
    thread.topicId = requiredInteger(json, "topic_id");
    thread.attr = requiredText(json, "attr");
    // Without a pics list the member keeps no value, which differs from an empty list: toJson
    // writes null for the first and [] for the second.
    if (const Json* pics = optionalList(json, "pics")) {
        thread.pics = readObjectList<ThreadPicPeek>(pics, "pics", ThreadPicPeek::fromJson);
    }
    thread.lights = requiredInteger(json, "lights");
    thread.shareNum = requiredInteger(json, "share_num");
    thread.summary = optionalText(json, "summary");
    // Unlike the required members around them, the two flags do not throw on a missing or odd
    // value; they become false.
    thread.isHot = user_home_reading::flagOne(json, "is_hot");
    thread.isLock = user_home_reading::flagOne(json, "is_lock");
    thread.status = requiredInteger(json, "status");
    // An absent video is accepted, but a video object that ThreadVideoPeek rejects fails the whole
    // thread.
    if (const Json* video = optionalObject(json, "video")) {
        thread.video = ThreadVideoPeek::fromJson(*video);
    }
    thread.contentType = requiredInteger(json, "contentType");
    thread.visibleRange = optionalText(json, "visibleRange");
    return thread;
}

Json UserHomeThreadTitle::toJson() const
{
    Json json = Json::object();
    json["fid"] = fid;
    json["create_time"] = createTime;
    json["lastpost_time"] = lastpostTime;
    json["type"] = json::toStd(type);
    json["title"] = json::toStd(title);
    json["tid"] = tid;
    json["visits"] = visits;
    json["puid"] = puid;
    json["replies"] = replies;
    json["nickname"] = json::toStd(nickname);
    json["topic_logo"] = json::toStd(topicLogo);
    json["topic_id"] = topicId;
    json["attr"] = json::toStd(attr);
    json["pics"] = pics ? writeList(*pics) : Json(nullptr);
    json["lights"] = lights;
    json["share_num"] = shareNum;
    json["summary"] = orNull(summary);
    json["is_hot"] = isHot;
    json["is_lock"] = isLock;
    json["status"] = status;
    json["video"] = video ? video->toJson() : Json(nullptr);
    json["contentType"] = contentType;
    json["visibleRange"] = orNull(visibleRange);
    return json;
}

// Computed anew on each call, so the record holds only the integer that is compared and written.
QDateTime UserHomeThreadTitle::createdAt() const
{
    return record_values::localTimeOfEpochSeconds(createTime);
}

QDateTime UserHomeThreadTitle::lastReplyTime() const
{
    return record_values::localTimeOfEpochSeconds(lastpostTime);
}
