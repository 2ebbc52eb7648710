/*
 * Reads one light feed item with its nested reply and the users who lit it, and writes it back in
 * the same shape. The item's own keys are read here, while LightPost and Operator each read their
 * own objects, so a fault deep inside still makes the whole item throw. The time is kept as raw
 * seconds and becomes a date only when lastTime() is called.
 */
#include "models/mention/mention_light.h"

#include "models/record_values.h"
#include "models/strict_json_lists.h"

using namespace strict_json_reading;

MentionLight MentionLight::fromJson(const Json& json)
{
    requireObject(json, "A light item");
    MentionLight item;
    item.id = requiredInteger(json, "id");
    item.updateTime = requiredInteger(json, "updateTime");
    item.dataType = requiredInteger(json, "dataType");
    item.puid = requiredInteger(json, "puid");
    item.type = requiredInteger(json, "type");
    item.operateId = requiredInteger(json, "operateId");
    item.pid = requiredInteger(json, "pid");
    item.number = requiredInteger(json, "number");
    // The only optional number of the item itself; a missing value stays distinct from a count of
    // 0.
    item.recommendNum = optionalInteger(json, "recommendNum");
    item.lightNum = requiredInteger(json, "lightNum");
    item.historyNum = requiredInteger(json, "historyNum");
    item.url = requiredText(json, "url");
    item.status = requiredInteger(json, "status");
    // The key is "lastTime" but the field carries its unit, because lastTime() is the method that
    // returns the converted date. toJson writes the seconds back under the original key.
    item.lastTimeSeconds = requiredInteger(json, "lastTime");
    item.title = requiredText(json, "title");
    item.optUid = requiredInteger(json, "optUid");
    item.isVideo = requiredInteger(json, "isVideo");
    item.optHeader = optionalText(json, "optHeader");
    item.optUsername = optionalText(json, "optUsername");
    item.optSpaceUrl = optionalText(json, "optSpaceUrl");
    item.titlePrefix = requiredText(json, "titlePrefix");
    item.certIconUrl = optionalText(json, "certIconUrl");
    item.certTitle = optionalText(json, "certTitle");
    // The nested reply is required and read under the strict rules of LightPost, so an item
    // without a usable post is refused as a whole.
    item.post = LightPost::fromJson(requiredObject(json, "post"));
    // The list itself is required here, whereas MentionReply reads its pictures with the optional
    // list reader. Order matters: mentionText::operatorsText names users from the front.
    item.operators = requiredObjectList<Operator>(json, "operators", &Operator::fromJson);
    item.formatTime = requiredText(json, "formatTime");
    return item;
}

Json MentionLight::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["updateTime"] = updateTime;
    json["dataType"] = dataType;
    json["puid"] = puid;
    json["type"] = type;
    json["operateId"] = operateId;
    json["pid"] = pid;
    json["number"] = number;
    json["recommendNum"] = orNull(recommendNum);
    json["lightNum"] = lightNum;
    json["historyNum"] = historyNum;
    json["url"] = json::toStd(url);
    json["status"] = status;
    json["lastTime"] = lastTimeSeconds;
    json["title"] = json::toStd(title);
    json["optUid"] = optUid;
    json["isVideo"] = isVideo;
    json["optHeader"] = orNull(optHeader);
    json["optUsername"] = orNull(optUsername);
    json["optSpaceUrl"] = orNull(optSpaceUrl);
    json["titlePrefix"] = json::toStd(titlePrefix);
    json["certIconUrl"] = orNull(certIconUrl);
    json["certTitle"] = orNull(certTitle);
    json["post"] = post.toJson();
    json["operators"] = writeList(operators);
    json["formatTime"] = json::toStd(formatTime);
    return json;
}

// Computed from lastTimeSeconds on each call, so it follows changes to that field. formatTime
// plays no part in it; lightTimeText hands both to the time formatter.
QDateTime MentionLight::lastTime() const
{
    return record_values::localTimeOfEpochSeconds(lastTimeSeconds);
}
