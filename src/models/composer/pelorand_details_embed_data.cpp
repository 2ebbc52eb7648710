/*
 * Converts a collapsible note to and from JSON, with its body as a nested document. The text forms
 * go through the object forms, and readBody settles which kinds of value can serve as a body.
 */
#include "models/composer/pelorand_details_embed_data.h"

#include "models/composer/embed_json.h"

QuillDelta PelorandDetailsEmbedData::readBody(const Json& value)
{
    if (value.is_array()) {
        QuillDelta body = QuillDelta::fromJson(value);
        // A list that yields nothing falls through to the same empty document as an unusable kind.
        if (!body.isEmpty()) {
            return body;
        }
    } else if (value.is_string()) {
        return QuillDelta::fromText(json::textForm(value));
    }
    return QuillDelta::empty();
}

PelorandDetailsEmbedData PelorandDetailsEmbedData::fromJson(const Json& value)
{
    using namespace embed_json;
    PelorandDetailsEmbedData details;
    details.summary = textOr(json::member(value, "summary"), QString());
    const Json& body = json::member(value, "bodyDeltaJson");
    // The older-looking choice of key is by null, not by emptiness: "body" is read only when
    // "bodyDeltaJson" is missing or null, so an empty list there still wins.
    details.bodyDeltaJson = readBody(body.is_null() ? json::member(value, "body") : body);
    // Missing or null means collapsed; any other non-boolean throws and the whole note fails to
    // decode.
    details.initiallyExpanded = strictBool(value, "initiallyExpanded").value_or(false);
    return details;
}

PelorandDetailsEmbedData PelorandDetailsEmbedData::fromJsonString(const QString& text)
{
    return fromJson(embed_json::decodeObject(text));
}

Json PelorandDetailsEmbedData::toJson() const
{
    Json object = Json::object();
    object["summary"] = json::toStd(summary);
    object["bodyDeltaJson"] = bodyDeltaJson.toJson();
    object["initiallyExpanded"] = initiallyExpanded;
    return object;
}

QString PelorandDetailsEmbedData::toJsonString() const
{
    return embed_json::encode(toJson());
}

PelorandDetailsEmbedData PelorandDetailsEmbedData::copyWith(const CopyWith& changes) const
{
    return {changes.summary.value_or(summary), changes.bodyDeltaJson.value_or(bodyDeltaJson),
            changes.initiallyExpanded.value_or(initiallyExpanded)};
}
