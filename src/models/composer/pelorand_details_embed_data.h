#pragma once

#include "models/composer/quill_delta.h"
#include "utils/json.h"

#include <QString>

#include <optional>

// A collapsible note: a summary line over a document of its own, which may hold block embeds
// and further notes. The expansion flag is a strict key: a JSON boolean (or null) when read.
struct PelorandDetailsEmbedData {
    QString summary;
    QuillDelta bodyDeltaJson = QuillDelta::empty();
    bool initiallyExpanded = false;

    static PelorandDetailsEmbedData initial() { return {}; }

    // Throws embed_json::DecodeError when "initiallyExpanded" is not a boolean.
    static PelorandDetailsEmbedData fromJson(const Json& value);
    static PelorandDetailsEmbedData fromJsonString(const QString& text);
    Json toJson() const;
    QString toJsonString() const;

    // The body of a note: the object elements of a list, the lines of a text, else the empty
    // document.
    static QuillDelta readBody(const Json& value);

    // None keeps a field.
    struct CopyWith {
        std::optional<QString> summary;
        std::optional<QuillDelta> bodyDeltaJson;
        std::optional<bool> initiallyExpanded;
    };
    PelorandDetailsEmbedData copyWith(const CopyWith& changes) const;

    friend bool operator==(const PelorandDetailsEmbedData&,
                           const PelorandDetailsEmbedData&) = default;
};
