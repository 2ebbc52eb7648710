/*
 * Converts a message card between JSON and its record, leaving each picture and the link to their
 * own types.
 */
#include "models/private_message/card_pm.h"

#include "models/strict_json_lists.h"

using namespace strict_json_reading;

CardPm CardPm::fromJson(const Json& json)
{
    requireObject(json, "\"cardPm\"");
    CardPm card;
    card.title = requiredText(json, "title");
    card.images = optionalObjectList<CardPmImage>(json, "images", &CardPmImage::fromJson);
    // Stored uninterpreted, so toJson writes back whatever shape arrived; a missing member is
    // written as null.
    card.videos = json::member(json, "videos");
    card.intro = requiredText(json, "intro");
    card.redirection = CardPmRedirection::fromJson(requiredObject(json, "redirection"));
    return card;
}

Json CardPm::toJson() const
{
    Json json = Json::object();
    json["title"] = json::toStd(title);
    json["images"] = writeList(images);
    json["videos"] = videos;
    json["intro"] = json::toStd(intro);
    json["redirection"] = redirection.toJson();
    return json;
}
