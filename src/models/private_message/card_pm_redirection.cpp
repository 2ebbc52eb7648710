/*
 * Converts a card's link between JSON and its record, reading both members as required texts and
 * writing them under the same keys.
 */
#include "models/private_message/card_pm_redirection.h"

#include "models/strict_json_reading.h"

using namespace strict_json_reading;

CardPmRedirection CardPmRedirection::fromJson(const Json& json)
{
    requireObject(json, "\"redirection\"");
    CardPmRedirection redirection;
    redirection.url = requiredText(json, "url");
    redirection.text = requiredText(json, "text");
    return redirection;
}

Json CardPmRedirection::toJson() const
{
    Json json = Json::object();
    json["url"] = json::toStd(url);
    json["text"] = json::toStd(text);
    return json;
}
