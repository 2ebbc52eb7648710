/*
 * Converts a video placeholder to and from JSON and makes changed copies. The attachment id has no
 * entry in CopyWith, so a copy stays tied to the same attachment.
 */
#include "models/composer/pelorand_video_placeholder_embed_data.h"

#include "models/composer/embed_json.h"

PelorandVideoPlaceholderEmbedData PelorandVideoPlaceholderEmbedData::fromJson(const Json& value)
{
    using namespace embed_json;
    // The label falls back only when missing or null; source and poster have no default and stay
    // none.
    return {textOr(json::member(value, "attachmentId"), QString()),
            textOr(json::member(value, "label"), QStringLiteral("视频")),
            optionalText(json::member(value, "sourceUrl")),
            optionalText(json::member(value, "posterUrl"))};
}

PelorandVideoPlaceholderEmbedData
PelorandVideoPlaceholderEmbedData::fromJsonString(const QString& text)
{
    return fromJson(embed_json::decodeObject(text));
}

Json PelorandVideoPlaceholderEmbedData::toJson() const
{
    Json object = Json::object();
    object["attachmentId"] = json::toStd(attachmentId);
    object["label"] = json::toStd(label);
    object["sourceUrl"] = embed_json::nullableText(sourceUrl);
    object["posterUrl"] = embed_json::nullableText(posterUrl);
    return object;
}

QString PelorandVideoPlaceholderEmbedData::toJsonString() const
{
    return embed_json::encode(toJson());
}

PelorandVideoPlaceholderEmbedData
PelorandVideoPlaceholderEmbedData::copyWith(const CopyWith& changes) const
{
    PelorandVideoPlaceholderEmbedData copy = *this;
    copy.label = changes.label.value_or(label);
    // value_or unwraps the outer optional only: an outer none keeps the current source, a held
    // none clears it. The poster works the same way.
    copy.sourceUrl = changes.sourceUrl.value_or(sourceUrl);
    copy.posterUrl = changes.posterUrl.value_or(posterUrl);
    return copy;
}
