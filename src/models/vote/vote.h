#pragma once

#include "models/vote/vote_option.h"
#include "utils/json.h"

#include <QList>
#include <QString>

#include <optional>

// One entry of the forum's record of a user's votes in a poll.
struct UserVoteRecord {
    qint64 sort = 0;
    qint64 voteCount = 0;

    static UserVoteRecord fromJson(const Json& json);

    bool operator==(const UserVoteRecord& other) const = default;
};

// A live poll embedded in a post, as the forum reports it for the current user.
struct Vote {
    QString title;
    // How many options one voter may pick; 1 or less is a single choice.
    qint64 userOptionLimit = 0;
    // People who voted.
    qint64 userCount = 0;
    // All votes cast.
    qint64 voteCount = 0;
    // The current user may vote now.
    bool canVote = false;
    // In the forum's order.
    QList<VoteOption> options;
    // The sorts of the options the current user voted for; none when the forum sent no list.
    std::optional<QList<qint64>> selectedSorts;
    // The deadline as display text, shown unchanged.
    QString endTimeStr;
    bool end = false;
    VoteType type = VoteType::noImage;
    QList<UserVoteRecord> userVoteRecords;

    // Two options, both with a picture, in a picture poll.
    bool isDualImageLayout() const;
    bool hasUserSelection() const;
    // A recorded vote in a poll that is still open.
    bool canCancelVote() const;

    // Reads the poll object (the "data" of the forum's answers) leniently. Throws
    // std::invalid_argument when it is not an object, or when an element of the option list or
    // of the vote record list is not an object.
    static Vote fromJson(const Json& json);

    bool operator==(const Vote& other) const = default;
};
