#pragma once

#include "utils/json.h"

#include <QString>
#include <QUrl>

#include <optional>

// How a poll shows its options: two sides with pictures, or text options.
enum class VoteType {
    dualImage,
    noImage,
};

// One option of a poll, as the forum reports it.
struct VoteOption {
    // The option's number within the poll; votes name options by it.
    qint64 sort = 0;
    QString content;
    qint64 optionVoteCount = 0;
    // The option's picture; only two-sided picture polls carry one.
    std::optional<QUrl> attachment;
    // The option's share of all votes: 0.0 when the poll has no votes, not clamped.
    double ratio = 0.0;

    // Reads an option object; voteCount and type are the poll's own.
    static VoteOption fromJson(const Json& json, qint64 voteCount, VoteType type);

    bool operator==(const VoteOption& other) const = default;
};
