#pragma once

#include "utils/json.h"

#include <QString>

// A link shown as a card.
struct PelorandCardLinkEmbedData {
    QString title;
    QString href;
    QString target;

    static PelorandCardLinkEmbedData fromJson(const Json& value);
    Json toJson() const;

    bool hasContent() const;
    QString normalizedHref() const;
    // The trimmed title, or the trimmed href when the title is blank.
    QString normalizedTitle() const;
    // The trimmed target, or "_blank" when it is blank.
    QString normalizedTarget() const;

    friend bool operator==(const PelorandCardLinkEmbedData&,
                           const PelorandCardLinkEmbedData&) = default;
};
