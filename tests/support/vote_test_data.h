#pragma once

#include "models/vote/vote.h"
#include "support/fake_http_response.h"

#include <QList>
#include <QString>

#include <optional>

// The hosts and paths of the poll calls, a plain text poll and a refused vote, for the poll
// tests.
namespace voteTest {

inline const QString kDomain = QStringLiteral("vizu.test");
inline const QString kApiHost = QStringLiteral("api.vizu.test");
inline const QString kWebHost = QStringLiteral("bbs.vizu.test");
inline const QString kInfoPath = QStringLiteral("/3/8.0.68/bbsintapi/vote/v1/getVoteInfo");
inline const QString kVotePath = QStringLiteral("/pcmapi/pc/bbs/v1/vote");
inline const QString kCancelPath = QStringLiteral("/1/8.0.68/bbsintapi/vote/v1/cancelVote");

// Five text options "1" to "5" without votes; at most limit of them may be chosen, and the
// user's recorded vote as given.
inline Vote textVote(qint64 limit, bool canVote, std::optional<QList<qint64>> recorded = {})
{
    Vote vote;
    vote.userOptionLimit = limit;
    vote.canVote = canVote;
    vote.selectedSorts = std::move(recorded);
    for (qint64 sort = 1; sort <= 5; ++sort) {
        vote.options.append(VoteOption{sort, QString::number(sort), 0, std::nullopt, 0.0});
    }
    return vote;
}

// The forum refusing a vote: code 0, "PC100001" and "最多只能选择3项" with blanks around it.
inline FakeHttpResponse refusedVoteAnswer()
{
    return FakeHttpResponse::json(nlohmann::ordered_json{{"code", 0},
                                                         {"internalCode", "PC100001"},
                                                         {"msg", "  最多只能选择3项 "},
                                                         {"data", nullptr}});
}

} // namespace voteTest
