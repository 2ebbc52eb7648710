/*
 * Reads one conversation from JSON, keeps its values raw and writes them back. Addresses and the
 * time are converted only when an accessor is called, so an unusable address or time does not make
 * reading fail and still survives toJson.
 */
#include "models/private_message/private_message_peek.h"

#include "models/record_values.h"
#include "models/strict_json_reading.h"

using namespace strict_json_reading;

PrivateMessagePeek PrivateMessagePeek::fromJson(const Json& json)
{
    requireObject(json, "A conversation");
    PrivateMessagePeek peek;
    peek.sid = requiredInteger(json, "sid");
    peek.puid = requiredInteger(json, "puid");
    peek.content = requiredText(json, "content");
    peek.isSystem = requiredInteger(json, "isSystem");
    peek.isBlock = requiredInteger(json, "isBlock");
    peek.unread = requiredInteger(json, "unread");
    peek.lastTime = requiredInteger(json, "lastTime");
    peek.nickName = requiredText(json, "nickName");
    peek.headerPic = requiredText(json, "headerPic");
    // The only member here that may be absent; the others throw.
    peek.certIconUrlText = optionalText(json, "certIconUrl");
    return peek;
}

Json PrivateMessagePeek::toJson() const
{
    Json json = Json::object();
    json["sid"] = sid;
    json["puid"] = puid;
    json["content"] = json::toStd(content);
    json["isSystem"] = isSystem;
    json["isBlock"] = isBlock;
    json["unread"] = unread;
    json["lastTime"] = lastTime;
    json["nickName"] = json::toStd(nickName);
    json["headerPic"] = json::toStd(headerPic);
    json["certIconUrl"] = orNull(certIconUrlText);
    return json;
}

std::optional<QUrl> PrivateMessagePeek::avatarUrl() const
{
    return record_values::webAddress(headerPic);
}

// Tests the optional before dereferencing it; an absent text and an unusable address both give
// none.
std::optional<QUrl> PrivateMessagePeek::certIconUrl() const
{
    return certIconUrlText ? record_values::webAddress(*certIconUrlText) : std::nullopt;
}

// Seconds beyond 8,640,000,000,000 either side of zero give an invalid date-time, so check
// isValid() before formatting.
QDateTime PrivateMessagePeek::lastMessageTime() const
{
    return record_values::localTimeOfEpochSeconds(lastTime);
}
