/*
 * Turns one entry of a user's reply list from JSON into a record and back. Reading is strict: the
 * first member that fails its reader throws, so no half-filled record comes back. A quoted reply
 * goes through the same reader and writer by recursion, and the PHP attributes are kept both as
 * the text received and in decoded form.
 */
#include "models/user_home/user_home_reply.h"

#include "models/record_values.h"
#include "models/strict_json_lists.h"
#include "utils/php_serialized_decoder.h"

using namespace strict_json_reading;

UserHomeReply UserHomeReply::fromJson(const Json& json)
{
    requireObject(json, "A reply");
    UserHomeReply reply;
    reply.pid = requiredInteger(json, "pid");
    reply.tid = requiredInteger(json, "tid");
    reply.aid = optionalInteger(json, "aid");
    reply.puid = requiredInteger(json, "puid");
    reply.euid = optionalInteger(json, "euid");
    reply.username = requiredText(json, "username");
    reply.header = requiredText(json, "header");
    reply.via = requiredInteger(json, "via");
    reply.content = requiredText(json, "content");
    reply.quote = requiredInteger(json, "quote");
    // The recursion goes as deep as the quotes are nested and ends at a reply without quoteInfo,
    // whose pointer stays null. An error inside a quoted reply also fails the outer one.
    if (const Json* quoted = optionalObject(json, "quoteInfo")) {
        reply.quoteInfo = std::make_shared<const UserHomeReply>(fromJson(*quoted));
    }
    reply.createTimeSeconds = requiredInteger(json, "createTime");
    reply.updateInfo = requiredText(json, "updateInfo");
    reply.attr = requiredText(json, "attr");
    // PHP's serialised strings state their length in bytes, not characters, so the decoder gets
    // UTF-8: two Chinese characters of three bytes each are announced as s:6, while the QString
    // holds 2 units.
    reply.attrMap = PhpSerializedDecoder::decodeMap(reply.attr.toUtf8());
    reply.score = requiredInteger(json, "score");
    if (const Json* video = optionalObject(json, "videoInfo")) {
        reply.videoInfo = UserHomeReplyVideoPeek::fromJson(*video);
    }
    reply.lightCount = requiredInteger(json, "lightCount");
    reply.unlightCount = requiredInteger(json, "unlightCount");
    reply.picInfos = requiredObjectList<ReplyPicInfo>(json, "picInfos", ReplyPicInfo::fromJson);
    reply.title = requiredText(json, "title");
    reply.formatTime = requiredText(json, "formatTime");
    reply.topicId = requiredInteger(json, "topicId");
    return reply;
}

Json UserHomeReply::toJson() const
{
    Json json = Json::object();
    json["pid"] = pid;
    json["tid"] = tid;
    json["aid"] = orNull(aid);
    json["puid"] = puid;
    json["euid"] = orNull(euid);
    json["username"] = json::toStd(username);
    json["header"] = json::toStd(header);
    json["via"] = via;
    json["content"] = json::toStd(content);
    json["quote"] = quote;
    json["quoteInfo"] = quoteInfo ? quoteInfo->toJson() : Json(nullptr);
    json["createTime"] = createTimeSeconds;
    json["updateInfo"] = json::toStd(updateInfo);
    // The text form is enough here, since fromJson rebuilds attrMap from it.
    json["attr"] = json::toStd(attr);
    json["score"] = score;
    json["videoInfo"] = videoInfo ? videoInfo->toJson() : Json(nullptr);
    json["lightCount"] = lightCount;
    json["unlightCount"] = unlightCount;
    json["picInfos"] = writeList(picInfos);
    json["title"] = json::toStd(title);
    json["formatTime"] = json::toStd(formatTime);
    json["topicId"] = topicId;
    return json;
}

QDateTime UserHomeReply::createTime() const
{
    return record_values::localTimeOfEpochSeconds(createTimeSeconds);
}
