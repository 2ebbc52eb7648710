/*
 * Builds and converts the placeholder that stands for a block the composer cannot edit. It is
 * either decoded from its own JSON or made by fromUnknownEmbed, which wraps a foreign value and
 * keeps a snapshot of it. The original type is stored untrimmed and tidied only when asked for.
 */
#include "models/composer/pelorand_unsupported_placeholder_embed_data.h"

#include "models/composer/embed_json.h"
#include "utils/text_rules.h"

PelorandUnsupportedPlaceholderEmbedData
PelorandUnsupportedPlaceholderEmbedData::fromJson(const Json& value)
{
    using namespace embed_json;
    // The default title and message replace missing or null keys; a stored empty text is kept.
    return {textOr(json::member(value, "originalType"), QString()),
            textOr(json::member(value, "title"), defaultTitle()),
            textOr(json::member(value, "message"), defaultMessage()),
            optionalText(json::member(value, "fallbackHtml")),
            optionalText(json::member(value, "rawPayloadJson"))};
}

PelorandUnsupportedPlaceholderEmbedData
PelorandUnsupportedPlaceholderEmbedData::fromJsonString(const QString& text)
{
    return fromJson(embed_json::decodeObject(text));
}

Json PelorandUnsupportedPlaceholderEmbedData::toJson() const
{
    Json object = Json::object();
    object["originalType"] = json::toStd(originalType);
    object["title"] = json::toStd(title);
    object["message"] = json::toStd(message);
    object["fallbackHtml"] = embed_json::nullableText(fallbackHtml);
    object["rawPayloadJson"] = embed_json::nullableText(rawPayloadJson);
    return object;
}

QString PelorandUnsupportedPlaceholderEmbedData::toJsonString() const
{
    return embed_json::encode(toJson());
}

PelorandUnsupportedPlaceholderEmbedData
PelorandUnsupportedPlaceholderEmbedData::fromUnknownEmbed(const QString& type, const Json& rawValue,
                                                          const std::optional<QString>& message)
{
    // The title comes from the member default and the fallback HTML stays none, as an unknown
    // embed supplies neither.
    PelorandUnsupportedPlaceholderEmbedData data;
    data.originalType = type;
    data.message = message.value_or(defaultMessage());
    // Non-blank text is kept as it is rather than encoded again, which would wrap it in another
    // layer of quotes.
    data.rawPayloadJson = embed_json::snapshot(rawValue);
    return data;
}

QString PelorandUnsupportedPlaceholderEmbedData::normalizedOriginalType() const
{
    const QString trimmed = text::trimmed(originalType);
    return trimmed.isEmpty() ? QStringLiteral("unknown") : trimmed;
}
