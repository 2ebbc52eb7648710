#pragma once

#include "utils/json.h"

#include <QString>

// The link of a message card and its label, both required texts.
struct CardPmRedirection {
    QString url;
    QString text;

    static CardPmRedirection fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const CardPmRedirection& other) const = default;
};
