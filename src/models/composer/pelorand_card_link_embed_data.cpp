#include "models/composer/pelorand_card_link_embed_data.h"

#include "utils/text_rules.h"

namespace {

QString textOr(const Json& value, const QString& fallback)
{
    return value.is_null() ? fallback : json::textForm(value);
}

} // namespace

PelorandCardLinkEmbedData PelorandCardLinkEmbedData::fromJson(const Json& value)
{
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

bool PelorandCardLinkEmbedData::hasContent() const
{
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
