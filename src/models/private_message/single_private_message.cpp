/*
 * Reads one message, with its optional card, from JSON and writes it back. The address and time
 * stay as received; the accessors convert them on each call, so a bad one shows up there and not
 * as a read error.
 */
#include "models/private_message/single_private_message.h"

#include "models/record_values.h"
#include "models/strict_json_lists.h"

using namespace strict_json_reading;

SinglePrivateMessage SinglePrivateMessage::fromJson(const Json& json)
{
    requireObject(json, "A message");
    SinglePrivateMessage message;
    message.pmid = requiredInteger(json, "pmid");
    message.puid = requiredInteger(json, "puid");
    message.content = requiredText(json, "content");
    message.createTime = requiredInteger(json, "createTime");
    message.allowLink = requiredInteger(json, "allowLink");
    message.nickName = requiredText(json, "nickName");
    message.headerPic = requiredText(json, "headerPic");
    message.type = requiredInteger(json, "type");
    // The pointer is null for a missing or null card, which leaves cardPm empty; a card of another
    // kind throws, and so fails the whole message.
    if (const Json* card = optionalObject(json, "cardPm")) {
        message.cardPm = CardPm::fromJson(*card);
    }
    return message;
}

Json SinglePrivateMessage::toJson() const
{
    Json json = Json::object();
    json["pmid"] = pmid;
    json["puid"] = puid;
    json["content"] = json::toStd(content);
    json["createTime"] = createTime;
    json["allowLink"] = allowLink;
    json["nickName"] = json::toStd(nickName);
    json["headerPic"] = json::toStd(headerPic);
    json["type"] = type;
    // Without a card the key is still written, as null, which fromJson reads as none again.
    json["cardPm"] = cardPm ? cardPm->toJson() : Json(nullptr);
    return json;
}

std::optional<QUrl> SinglePrivateMessage::avatarUrl() const
{
    return record_values::webAddress(headerPic);
}

QDateTime SinglePrivateMessage::sentAt() const
{
    return record_values::localTimeOfEpochSeconds(createTime);
}
