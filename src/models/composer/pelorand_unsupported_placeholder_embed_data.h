#pragma once

#include "utils/json.h"

#include <QString>

#include <optional>

// A block the composer cannot edit and keeps as it was: an unknown embed, or a block kind that
// a restored post held. Its fallback HTML, when there is one, is written in its place on export.
struct PelorandUnsupportedPlaceholderEmbedData {
    static QString defaultTitle() { return QStringLiteral("暂不支持的内容块"); }
    static QString defaultMessage()
    {
        return QStringLiteral("当前版本暂不支持直接编辑该内容，原始内容已保留。");
    }

    QString originalType;
    QString title = defaultTitle();
    QString message = defaultMessage();
    std::optional<QString> fallbackHtml;
    std::optional<QString> rawPayloadJson;

    static PelorandUnsupportedPlaceholderEmbedData fromJson(const Json& value);
    // Throws embed_json::DecodeError for a text that is not a JSON object.
    static PelorandUnsupportedPlaceholderEmbedData fromJsonString(const QString& text);
    Json toJson() const;
    QString toJsonString() const;

    // The placeholder of a block that cannot be mapped, with a snapshot of its raw value.
    static PelorandUnsupportedPlaceholderEmbedData
    fromUnknownEmbed(const QString& type, const Json& rawValue,
                     const std::optional<QString>& message = std::nullopt);

    // The trimmed type, or "unknown" when it is blank.
    QString normalizedOriginalType() const;

    friend bool operator==(const PelorandUnsupportedPlaceholderEmbedData&,
                           const PelorandUnsupportedPlaceholderEmbedData&) = default;
};
