/*
 * Converts one page of a conversation between JSON and its record. Messages and paging data are
 * read and written by their own types, while the flags pass through as plain integers, so their
 * original numbers are written back.
 */
#include "models/private_message/private_message_detail.h"

#include "models/strict_json_lists.h"

using namespace strict_json_reading;

PrivateMessageDetail PrivateMessageDetail::fromJson(const Json& json)
{
    requireObject(json, "The conversation");
    PrivateMessageDetail detail;
    detail.isSystem = requiredInteger(json, "isSystem");
    detail.unread = requiredInteger(json, "unread");
    detail.isban = requiredInteger(json, "isban");
    // toJson writes this key even for an empty list, so a missing list does not stay missing after
    // a round trip.
    detail.pmDetailList = optionalObjectList<SinglePrivateMessage>(json, "pmDetailList",
                                                                   &SinglePrivateMessage::fromJson);
    detail.loginPuid = requiredInteger(json, "loginPuid");
    detail.page = PrivateMessagePageInfo::fromJson(requiredObject(json, "page"));
    detail.interval = requiredInteger(json, "interval");
    return detail;
}

Json PrivateMessageDetail::toJson() const
{
    Json json = Json::object();
    json["isSystem"] = isSystem;
    json["unread"] = unread;
    json["isban"] = isban;
    json["pmDetailList"] = writeList(pmDetailList);
    json["loginPuid"] = loginPuid;
    json["page"] = page.toJson();
    json["interval"] = interval;
    return json;
}
