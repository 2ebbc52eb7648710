/*
 * Converts a link card between its record, a JSON object and JSON text, and gives tidied values
 * for use. The text forms go through the object forms. Fields are written as they stand; trimming
 * and fallbacks for blanks belong to the normalized getters.
 */
#include "models/composer/pelorand_card_link_embed_data.h"

#include "models/composer/embed_json.h"
#include "utils/text_rules.h"

using embed_json::textOr;

PelorandCardLinkEmbedData PelorandCardLinkEmbedData::fromJson(const Json& value)
{
    // The defaults stand in for missing or null keys only: a stored blank target stays blank here
    // and becomes "_blank" in normalizedTarget.
    return {textOr(json::member(value, "title"), QString()),
            textOr(json::member(value, "href"), QString()),
            textOr(json::member(value, "target"), QStringLiteral("_blank"))};
}

Json PelorandCardLinkEmbedData::toJson() const
{
    Json object = Json::object();
    object["title"] = json::toStd(title);
    object["href"] = json::toStd(href);
    object["target"] = json::toStd(target);
    return object;
}

PelorandCardLinkEmbedData PelorandCardLinkEmbedData::fromJsonString(const QString& text)
{
    return fromJson(embed_json::decodeObject(text));
}

QString PelorandCardLinkEmbedData::toJsonString() const
{
    return embed_json::encode(toJson());
}

PelorandCardLinkEmbedData
PelorandCardLinkEmbedData::copyWith(std::optional<QString> newTitle, std::optional<QString> newHref,
                                    std::optional<QString> newTarget) const
{
    // Presence decides, not content: a held empty text replaces the field.
    return {newTitle.value_or(title), newHref.value_or(href), newTarget.value_or(target)};
}

bool PelorandCardLinkEmbedData::hasContent() const
{
    // Only the link counts, so a card with a title but a blank href has no content.
    return !normalizedHref().isEmpty();
}

QString PelorandCardLinkEmbedData::normalizedHref() const
{
    return text::trimmed(href);
}

QString PelorandCardLinkEmbedData::normalizedTitle() const
{
    const QString trimmedTitle = text::trimmed(title);
    return trimmedTitle.isEmpty() ? normalizedHref() : trimmedTitle;
}

QString PelorandCardLinkEmbedData::normalizedTarget() const
{
    const QString trimmedTarget = text::trimmed(target);
    return trimmedTarget.isEmpty() ? QStringLiteral("_blank") : trimmedTarget;
}
