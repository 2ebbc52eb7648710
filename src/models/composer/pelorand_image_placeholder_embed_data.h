#pragma once

#include "utils/json.h"

#include <QString>

#include <optional>

// An image of a composer document, tied to a composer attachment. Its source is a local path
// before the upload and the remote address after it.
struct PelorandImagePlaceholderEmbedData {
    QString attachmentId;
    QString label = QStringLiteral("图片");
    std::optional<QString> caption;
    std::optional<QString> sourceUrl;

    static PelorandImagePlaceholderEmbedData fromJson(const Json& value);
    // Throws embed_json::DecodeError for a text that is not a JSON object.
    static PelorandImagePlaceholderEmbedData fromJsonString(const QString& text);
    Json toJson() const;
    QString toJsonString() const;

    // None keeps a field; the attachment id and the label always stay.
    PelorandImagePlaceholderEmbedData copyWith(std::optional<QString> newCaption,
                                               std::optional<QString> newSourceUrl) const;

    friend bool operator==(const PelorandImagePlaceholderEmbedData&,
                           const PelorandImagePlaceholderEmbedData&) = default;
};
