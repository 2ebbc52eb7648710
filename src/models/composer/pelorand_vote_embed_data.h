#pragma once

#include "utils/json.h"

#include <QList>
#include <QString>

#include <optional>

enum class PelorandVoteType { normal, image };

// The name written to JSON: "normal" or "image".
QString pelorandVoteTypeName(PelorandVoteType type);
// "image" (trimmed, exact case) is an image poll; anything else, none included, a normal one.
PelorandVoteType pelorandVoteTypeFromText(const std::optional<QString>& text);

// One option of a drafted poll. For image polls the picture is a cropped local file while
// composing, or a remote address.
struct PelorandVoteOptionEmbedData {
    QString text;
    std::optional<QString> imageUrl;
    std::optional<QString> imageLabel;

    static PelorandVoteOptionEmbedData fromJson(const Json& value);
    Json toJson() const;

    // A none text keeps it; the picture fields are kept by none and cleared by a held none.
    struct CopyWith {
        std::optional<QString> text;
        std::optional<std::optional<QString>> imageUrl;
        std::optional<std::optional<QString>> imageLabel;
    };
    PelorandVoteOptionEmbedData copyWith(const CopyWith& changes) const;

    bool hasText() const;
    bool hasImage() const;

    friend bool operator==(const PelorandVoteOptionEmbedData&,
                           const PelorandVoteOptionEmbedData&) = default;
};

// The poll drafted in a composer document. The limit and the deadline are strict keys: they
// must be JSON integers (or null) when read.
struct PelorandVoteEmbedData {
    PelorandVoteType type = PelorandVoteType::normal;
    QString title;
    int userOptionLimit = 1;
    std::optional<int> deadlineDays;
    QList<PelorandVoteOptionEmbedData> options{{}, {}};

    // Throws embed_json::DecodeError when the limit or the deadline is not an integer.
    static PelorandVoteEmbedData fromJson(const Json& value);
    static PelorandVoteEmbedData fromJsonString(const QString& text);
    Json toJson() const;
    QString toJsonString() const;

    // None keeps type, title, options and limit; the limit is clamped to the new type and
    // options; clearDeadlineDays drops the deadline, else none keeps it.
    struct CopyWith {
        std::optional<PelorandVoteType> type;
        std::optional<QString> title;
        std::optional<QList<PelorandVoteOptionEmbedData>> options;
        std::optional<int> deadlineDays;
        bool clearDeadlineDays = false;
        std::optional<int> userOptionLimit;
    };
    PelorandVoteEmbedData copyWith(const CopyWith& changes) const;
    // Replaces one option; an index out of range gives the record unchanged.
    PelorandVoteEmbedData copyOption(qsizetype index,
                                     const PelorandVoteOptionEmbedData& option) const;
    // Removes one option; an index out of range, or a poll of two options, gives it unchanged.
    PelorandVoteEmbedData removeOption(qsizetype index) const;

    // 1 for an image poll or fewer than three options, else the option count less one.
    int maxSelectableOptions() const;
    // 1 without options, else the limit clamped to 1..maxSelectableOptions().
    int normalizedUserOptionLimit() const;
    // A title, at least two options, a limit and deadline in range, text on every option and,
    // for an image poll, a picture on every option.
    bool isReadyForInsert() const;

    friend bool operator==(const PelorandVoteEmbedData&, const PelorandVoteEmbedData&) = default;
};
