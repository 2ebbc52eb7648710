#pragma once

#include "utils/json.h"

#include <QString>

#include <optional>

// A link shown as a card.
struct PelorandCardLinkEmbedData {
    QString title;
    QString href;
    QString target;

    static PelorandCardLinkEmbedData fromJson(const Json& value);
    // Throws embed_json::DecodeError for a text that is not a JSON object.
    static PelorandCardLinkEmbedData fromJsonString(const QString& text);
    Json toJson() const;
    QString toJsonString() const;

    // None keeps a field.
    PelorandCardLinkEmbedData copyWith(std::optional<QString> title,
                                       std::optional<QString> href = std::nullopt,
                                       std::optional<QString> target = std::nullopt) const;

    bool hasContent() const;
    QString normalizedHref() const;
    // The trimmed title, or the trimmed href when the title is blank.
    QString normalizedTitle() const;
    // The trimmed target, or "_blank" when it is blank.
    QString normalizedTarget() const;

    friend bool operator==(const PelorandCardLinkEmbedData&,
                           const PelorandCardLinkEmbedData&) = default;
};
