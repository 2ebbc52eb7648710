/*
 * Reads and writes one user who lit a reply: fromJson takes the fields one by one, toJson writes
 * them under the same keys, and avatarUrl checks the stored address when asked.
 */
#include "models/mention/operator.h"

#include "models/record_values.h"
#include "models/strict_json_reading.h"

using namespace strict_json_reading;

Operator Operator::fromJson(const Json& json)
{
    requireObject(json, "An operator");
    Operator user;
    user.uid = optionalInteger(json, "uid");
    user.username = requiredText(json, "username");
    user.spaceUrl = requiredText(json, "spaceUrl");
    user.optHeader = requiredText(json, "optHeader");
    user.certIconUrl = optionalText(json, "certIconUrl");
    user.certTitle = optionalText(json, "certTitle");
    return user;
}

Json Operator::toJson() const
{
    Json json = Json::object();
    // Optional fields are written under their keys even when unset, so the object has the same six
    // keys each time.
    json["uid"] = orNull(uid);
    json["username"] = json::toStd(username);
    json["spaceUrl"] = json::toStd(spaceUrl);
    json["optHeader"] = json::toStd(optHeader);
    json["certIconUrl"] = orNull(certIconUrl);
    json["certTitle"] = orNull(certTitle);
    return json;
}

std::optional<QUrl> Operator::avatarUrl() const
{
    return record_values::webAddress(optHeader);
}
