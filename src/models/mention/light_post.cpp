/*
 * Maps one reply object to a LightPost and back, key by key. fromJson makes sure it has an object,
 * then reads each key with a required or an optional reader, matching whether the field is a
 * std::optional. toJson lists the same keys in the same sequence, so a key added to one has to be
 * added to the other. Values are stored as received; turning flags and quote markup into display
 * text is left to the mentionText functions.
 */
#include "models/mention/light_post.h"

#include "models/strict_json_reading.h"

using namespace strict_json_reading;

// Fills a local post and returns it only after the last key is read. An exception on the way
// leaves the caller with no post, not one holding default values.
LightPost LightPost::fromJson(const Json& json)
{
    requireObject(json, "\"post\"");
    LightPost post;
    post.pid = requiredInteger(json, "pid");
    post.tid = requiredInteger(json, "tid");
    post.aid = optionalText(json, "aid");
    post.puid = requiredInteger(json, "puid");
    post.username = requiredText(json, "username");
    post.userIp = requiredText(json, "userIp");
    post.via = requiredInteger(json, "via");
    post.content = requiredText(json, "content");
    post.quote = requiredInteger(json, "quote");
    post.createTime = requiredInteger(json, "createTime");
    post.updateInfo = requiredText(json, "updateInfo");
    post.attr = requiredText(json, "attr");
    post.score = requiredInteger(json, "score");
    post.preCount = requiredInteger(json, "preCount");
    post.header = requiredText(json, "header");
    post.page = requiredInteger(json, "page");
    post.url = optionalText(json, "url");
    post.lightCount = requiredInteger(json, "lightCount");
    // Absence is kept apart from 0 in the optional quote numbers, so toJson can write null instead
    // of a count or flag that was never sent.
    post.quoteLightCount = optionalInteger(json, "quoteLightCount");
    post.isHide = requiredInteger(json, "isHide");
    post.quoteIsHide = optionalInteger(json, "quoteIsHide");
    // This status, isDelete and isHide are tested together by mentionText::lightUnavailableText: a
    // non-zero value in one of them is enough to mark the reply unavailable.
    post.auditStatus = requiredInteger(json, "auditStatus");
    post.quoteAuditStatus = optionalInteger(json, "quoteAuditStatus");
    post.isDelete = requiredInteger(json, "isDelete");
    // Two similar keys with separate fields: quoteUnavailableText consults quoteIsDeleted and does
    // not look at quoteDeleted, so their values must not be swapped.
    post.quoteIsDeleted = optionalInteger(json, "quoteIsDeleted");
    post.quoteDeleted = optionalInteger(json, "quoteDeleted");
    post.userBanned = requiredInteger(json, "userBanned");
    post.quoteInfo = optionalText(json, "quoteInfo");
    post.quotePuid = optionalInteger(json, "quotePuid");
    post.quoteFloor = optionalInteger(json, "quoteFloor");
    post.quoteUsername = optionalText(json, "quoteUsername");
    post.quoteContent = optionalText(json, "quoteContent");
    // Unlike isHide and isDelete, this one is read as text, so the rule that non-zero means yes
    // does not apply to it.
    post.isMerged = optionalText(json, "isMerged");
    post.mergeId = optionalText(json, "mergeId");
    post.mergeTitle = optionalText(json, "mergeTitle");
    return post;
}

// Every key is written for every post, with orNull supplying null for an absent optional, so the
// set of keys does not depend on the data.
Json LightPost::toJson() const
{
    Json json = Json::object();
    json["pid"] = pid;
    json["tid"] = tid;
    json["aid"] = orNull(aid);
    json["puid"] = puid;
    // Text fields are QString and go through json::toStd before they enter the JSON value;
    // integers are assigned as they are.
    json["username"] = json::toStd(username);
    json["userIp"] = json::toStd(userIp);
    json["via"] = via;
    json["content"] = json::toStd(content);
    json["quote"] = quote;
    json["createTime"] = createTime;
    json["updateInfo"] = json::toStd(updateInfo);
    json["attr"] = json::toStd(attr);
    json["score"] = score;
    json["preCount"] = preCount;
    json["header"] = json::toStd(header);
    json["page"] = page;
    json["url"] = orNull(url);
    json["lightCount"] = lightCount;
    json["quoteLightCount"] = orNull(quoteLightCount);
    json["isHide"] = isHide;
    json["quoteIsHide"] = orNull(quoteIsHide);
    json["auditStatus"] = auditStatus;
    json["quoteAuditStatus"] = orNull(quoteAuditStatus);
    json["isDelete"] = isDelete;
    json["quoteIsDeleted"] = orNull(quoteIsDeleted);
    json["quoteDeleted"] = orNull(quoteDeleted);
    json["userBanned"] = userBanned;
    json["quoteInfo"] = orNull(quoteInfo);
    json["quotePuid"] = orNull(quotePuid);
    json["quoteFloor"] = orNull(quoteFloor);
    json["quoteUsername"] = orNull(quoteUsername);
    json["quoteContent"] = orNull(quoteContent);
    json["isMerged"] = orNull(isMerged);
    json["mergeId"] = orNull(mergeId);
    json["mergeTitle"] = orNull(mergeTitle);
    return json;
}
