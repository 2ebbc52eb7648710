/*
 * Turns the decoded JSON of one conversation list page into records and back, leaving each nested
 * part to its own type's reader and writer.
 */
#include "models/private_message/private_message_list.h"

#include "models/strict_json_lists.h"

using namespace strict_json_reading;

PrivateMessageList PrivateMessageList::fromJson(const Json& json)
{
    requireObject(json, "The conversation list");
    PrivateMessageList list;
    list.page = PrivateMessageListPageInfo::fromJson(requiredObject(json, "page"));
    // Null and an empty list read the same, so toJson writes [] for both.
    list.dataList =
        optionalObjectList<PrivateMessagePeek>(json, "dataList", &PrivateMessagePeek::fromJson);
    return list;
}

Json PrivateMessageList::toJson() const
{
    Json json = Json::object();
    json["page"] = page.toJson();
    json["dataList"] = writeList(dataList);
    return json;
}
