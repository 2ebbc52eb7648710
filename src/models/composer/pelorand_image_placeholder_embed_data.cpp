/*
 * Converts an image placeholder to and from JSON and makes copies with a new caption or source.
 * The attachment id and label are plain texts with defaults, while caption and source keep "none"
 * apart from an empty text in both directions.
 */
#include "models/composer/pelorand_image_placeholder_embed_data.h"

#include "models/composer/embed_json.h"

PelorandImagePlaceholderEmbedData PelorandImagePlaceholderEmbedData::fromJson(const Json& value)
{
    using namespace embed_json;
    return {textOr(json::member(value, "attachmentId"), QString()),
            textOr(json::member(value, "label"), QStringLiteral("图片")),
            optionalText(json::member(value, "caption")),
            optionalText(json::member(value, "sourceUrl"))};
}

PelorandImagePlaceholderEmbedData
PelorandImagePlaceholderEmbedData::fromJsonString(const QString& text)
{
    return fromJson(embed_json::decodeObject(text));
}

Json PelorandImagePlaceholderEmbedData::toJson() const
{
    Json object = Json::object();
    object["attachmentId"] = json::toStd(attachmentId);
    object["label"] = json::toStd(label);
    // None is written as an explicit null, so the key is present either way and reads back as
    // none.
    object["caption"] = embed_json::nullableText(caption);
    object["sourceUrl"] = embed_json::nullableText(sourceUrl);
    return object;
}

QString PelorandImagePlaceholderEmbedData::toJsonString() const
{
    return embed_json::encode(toJson());
}

PelorandImagePlaceholderEmbedData
PelorandImagePlaceholderEmbedData::copyWith(std::optional<QString> newCaption,
                                            std::optional<QString> newSourceUrl) const
{
    // Starting from a full copy carries over the attachment id and label. A caption or source can
    // be replaced, even by an empty text, but not reset to none.
    PelorandImagePlaceholderEmbedData copy = *this;
    if (newCaption) {
        copy.caption = std::move(newCaption);
    }
    if (newSourceUrl) {
        copy.sourceUrl = std::move(newSourceUrl);
    }
    return copy;
}
