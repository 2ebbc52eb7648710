/*
 * Reads one reply feed item strictly and writes it back under the same keys, leaving pictures to
 * ReplyPic. Values are stored as received, and the derived ones, the local time and the avatar
 * address, are worked out on request. A header text that is no web address therefore does not fail
 * the reading, while a missing one does.
 */
#include "models/mention/mention_reply.h"

#include "models/record_values.h"
#include "models/strict_json_lists.h"

using namespace strict_json_reading;

MentionReply MentionReply::fromJson(const Json& json)
{
    requireObject(json, "A reply item");
    MentionReply item;
    item.id = requiredInteger(json, "id");
    item.msgType = requiredInteger(json, "msgType");
    item.puid = requiredInteger(json, "puid");
    item.username = requiredText(json, "username");
    item.userBanned = optionalInteger(json, "userBanned");
    item.headerUrl = requiredText(json, "headerUrl");
    item.cert = optionalInteger(json, "cert");
    item.postContent = requiredText(json, "postContent");
    item.threadTitle = requiredText(json, "threadTitle");
    item.tid = requiredInteger(json, "tid");
    item.pid = requiredInteger(json, "pid");
    item.fid = requiredInteger(json, "fid");
    item.topicId = requiredInteger(json, "topicId");
    // A missing list and an empty one both end up as an empty pics, so toJson cannot tell them
    // apart afterwards.
    item.pics = optionalObjectList<ReplyPic>(json, "pics", &ReplyPic::fromJson);
    item.video = optionalInteger(json, "video");
    item.quoteContent = requiredText(json, "quoteContent");
    // The key is a reserved word in C++, hence the field name `deleted`; toJson has to write it
    // back as "delete".
    item.deleted = optionalInteger(json, "delete");
    item.hide = optionalInteger(json, "hide");
    // Absence carries meaning: mentionText::replyNotDisplayed accepts a missing status or 1 and
    // treats a present 0 as not viewable. Defaulting this field to 0 would hide replies that came
    // without it.
    item.auditStatus = optionalInteger(json, "auditStatus");
    // Kept as display text and never parsed; the date comes from updateTime.
    item.publishTimeText = requiredText(json, "publishTime");
    item.threader = optionalText(json, "threader");
    item.yrConcern = optionalText(json, "yrConcern");
    item.threadSchema = requiredText(json, "threadSchema");
    item.replySchema = requiredText(json, "replySchema");
    item.updateTime = requiredInteger(json, "updateTime");
    return item;
}

Json MentionReply::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["msgType"] = msgType;
    json["puid"] = puid;
    json["username"] = json::toStd(username);
    json["userBanned"] = orNull(userBanned);
    json["headerUrl"] = json::toStd(headerUrl);
    json["cert"] = orNull(cert);
    json["postContent"] = json::toStd(postContent);
    json["threadTitle"] = json::toStd(threadTitle);
    json["tid"] = tid;
    json["pid"] = pid;
    json["fid"] = fid;
    json["topicId"] = topicId;
    json["pics"] = writeList(pics);
    json["video"] = orNull(video);
    json["quoteContent"] = json::toStd(quoteContent);
    json["delete"] = orNull(deleted);
    json["hide"] = orNull(hide);
    json["auditStatus"] = orNull(auditStatus);
    json["publishTime"] = json::toStd(publishTimeText);
    json["threader"] = orNull(threader);
    json["yrConcern"] = orNull(yrConcern);
    json["threadSchema"] = json::toStd(threadSchema);
    json["replySchema"] = json::toStd(replySchema);
    json["updateTime"] = updateTime;
    return json;
}

// Derived from updateTime on each call, so it can differ from publishTimeText. replyTimeText
// passes both to the time formatter.
QDateTime MentionReply::publishTime() const
{
    return record_values::localTimeOfEpochSeconds(updateTime);
}

// The address is checked on each call and headerUrl stays untouched, so toJson still returns the
// original text even when this gives none.
std::optional<QUrl> MentionReply::avatarUrl() const
{
    return record_values::webAddress(headerUrl);
}
