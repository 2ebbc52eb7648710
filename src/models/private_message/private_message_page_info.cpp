/*
 * Copies the page block between JSON and six integers; the first missing or mistyped member
 * throws, so no half-read block is returned.
 */
#include "models/private_message/private_message_page_info.h"

#include "models/strict_json_reading.h"

using namespace strict_json_reading;

PrivateMessagePageInfo PrivateMessagePageInfo::fromJson(const Json& json)
{
    requireObject(json, "\"page\"");
    PrivateMessagePageInfo info;
    info.pageNum = requiredInteger(json, "pageNum");
    info.pageSize = requiredInteger(json, "pageSize");
    info.total = requiredInteger(json, "total");
    // Kept as the integer received rather than a bool, so toJson writes back the same number, even
    // one other than 0 or 1.
    info.isEnd = requiredInteger(json, "isEnd");
    info.nextPage = requiredInteger(json, "nextPage");
    info.totalPage = requiredInteger(json, "totalPage");
    return info;
}

Json PrivateMessagePageInfo::toJson() const
{
    Json json = Json::object();
    json["pageNum"] = pageNum;
    json["pageSize"] = pageSize;
    json["total"] = total;
    json["isEnd"] = isEnd;
    json["nextPage"] = nextPage;
    json["totalPage"] = totalPage;
    return json;
}
