/*
 * Reads one poll option and computes its share from the poll's total, keeping a picture only in
 * picture polls.
 */
#include "models/vote/vote_option.h"

#include "models/model_parsing.h"
#include "utils/text_rules.h"

namespace {

std::optional<QUrl> pictureAddress(const Json& value)
{
    const std::optional<QString> text =
        text::trimOrAbsent(model_parsing::parseNullableString(value));
    // The word "null" would pass as a valid relative URL, so it has to be dropped before parsing.
    if (!text || *text == QLatin1String("null")) {
        return std::nullopt;
    }
    QUrl url(*text, QUrl::TolerantMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

} // namespace

VoteOption VoteOption::fromJson(const Json& json, qint64 voteCount, VoteType type)
{
    VoteOption option;
    option.sort = model_parsing::parseInt(json::member(json, "sort"));
    option.content = model_parsing::parseString(json::member(json, "content"));
    option.optionVoteCount = model_parsing::parseInt(json::member(json, "optionVoteCount"));
    if (type == VoteType::dualImage) {
        option.attachment = pictureAddress(json::member(json, "attachment"));
    }
    // With 12 votes in all, 3 give 0.25; a stale total of 4 against 5 gives 1.25.
    option.ratio = voteCount < 1 ? 0.0 : double(option.optionVoteCount) / double(voteCount);
    return option;
}
