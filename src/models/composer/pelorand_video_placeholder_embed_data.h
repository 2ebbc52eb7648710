#pragma once

#include "utils/json.h"

#include <QString>

#include <optional>

// A video of a composer document, tied to a composer attachment.
struct PelorandVideoPlaceholderEmbedData {
    QString attachmentId;
    QString label = QStringLiteral("视频");
    std::optional<QString> sourceUrl;
    std::optional<QString> posterUrl;

    static PelorandVideoPlaceholderEmbedData fromJson(const Json& value);
    // Throws embed_json::DecodeError for a text that is not a JSON object.
    static PelorandVideoPlaceholderEmbedData fromJsonString(const QString& text);
    Json toJson() const;
    QString toJsonString() const;

    // A none label keeps it; the source and poster are kept by none and cleared by a held none.
    struct CopyWith {
        std::optional<QString> label;
        std::optional<std::optional<QString>> sourceUrl;
        std::optional<std::optional<QString>> posterUrl;
    };
    PelorandVideoPlaceholderEmbedData copyWith(const CopyWith& changes) const;

    friend bool operator==(const PelorandVideoPlaceholderEmbedData&,
                           const PelorandVideoPlaceholderEmbedData&) = default;
};
