/*
 * Converts one card picture between JSON and its record, keeping the address as text; imageUrl
 * interprets it on demand, so reading needs no valid web address.
 */
#include "models/private_message/card_pm_image.h"

#include "models/record_values.h"
#include "models/strict_json_reading.h"

using namespace strict_json_reading;

CardPmImage CardPmImage::fromJson(const Json& json)
{
    requireObject(json, "A card image");
    CardPmImage image;
    image.url = requiredText(json, "url");
    image.height = requiredInteger(json, "height");
    image.width = requiredInteger(json, "width");
    // Kept as an integer so that toJson writes a number, not a boolean.
    image.isGif = requiredInteger(json, "isGif");
    return image;
}

Json CardPmImage::toJson() const
{
    Json json = Json::object();
    json["url"] = json::toStd(url);
    json["height"] = height;
    json["width"] = width;
    json["isGif"] = isGif;
    return json;
}

std::optional<QUrl> CardPmImage::imageUrl() const
{
    return record_values::webAddress(url);
}
