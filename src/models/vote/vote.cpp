/*
 * Builds a poll from the forum's JSON and answers what the current user's votes allow. The poll's
 * totals and type are read first, because each option's share and picture depend on them; then
 * come the options, the vote records and the chosen sorts. The query methods compute their answers
 * from these fields and cache nothing.
 */
#include "models/vote/vote.h"

#include "models/model_parsing.h"

namespace {

// The objects of a list member: none for a value that is not a list; an element that is not
// an object throws std::invalid_argument.
template <typename Read>
void forEachObject(const Json& list, Read read)
{
    if (!list.is_array()) {
        return;
    }
    for (const Json& element : list) {
        read(model_parsing::parseMap(element));
    }
}

} // namespace

UserVoteRecord UserVoteRecord::fromJson(const Json& json)
{
    return {model_parsing::parseInt(json::member(json, "sort")),
            model_parsing::parseInt(json::member(json, "voteCount"))};
}

// Options get attachments only in a dualImage poll, and only for a usable address. Three options,
// or one side without a picture, therefore give false.
bool Vote::isDualImageLayout() const
{
    return type == VoteType::dualImage && options.size() == 2 && options.at(0).attachment &&
           options.at(1).attachment;
}

// Treats a missing list and an empty one alike: neither is a selection.
bool Vote::hasUserSelection() const
{
    return selectedSorts && !selectedSorts->isEmpty();
}

bool Vote::canCancelVote() const
{
    return hasUserSelection() && !end;
}

Vote Vote::fromJson(const Json& json)
{
    const Json& poll = model_parsing::parseMap(json);
    Vote vote;
    vote.title = model_parsing::parseString(json::member(poll, "title"));
    vote.userOptionLimit = model_parsing::parseInt(json::member(poll, "userOptionLimit"));
    vote.userCount = model_parsing::parseInt(json::member(poll, "userCount"));
    vote.voteCount = model_parsing::parseInt(json::member(poll, "voteCount"));
    vote.canVote = model_parsing::parseBool(json::member(poll, "canVote"));
    vote.endTimeStr = model_parsing::parseString(json::member(poll, "endTimeStr"));
    vote.end = model_parsing::parseBool(json::member(poll, "end"));
    // Only the number 1 selects the picture form; a missing votingType or another number gives
    // noImage.
    vote.type = model_parsing::parseNullableInt(json::member(poll, "votingType")) == 1
                    ? VoteType::dualImage
                    : VoteType::noImage;

    const Json& details = json::member(poll, "voteDetailList");
    if (details.is_array()) {
        vote.options.reserve(qsizetype(details.size()));
    }
    // voteCount and type must already be set here. With 40 votes in all, an option with 10 gets
    // ratio 0.25; read earlier, voteCount would still be 0 and the ratio 0.0, and no option would
    // get a picture.
    forEachObject(details, [&vote](const Json& option) {
        vote.options.append(VoteOption::fromJson(option, vote.voteCount, vote.type));
    });
    forEachObject(json::member(poll, "userVoteRecordMap"), [&vote](const Json& record) {
        vote.userVoteRecords.append(UserVoteRecord::fromJson(record));
    });

    const Json& recorded = json::member(poll, "userVoteRecordList");
    // An empty list still sets selectedSorts, so equality tells it from a list that was not sent.
    if (recorded.is_array()) {
        QList<qint64> sorts;
        sorts.reserve(qsizetype(recorded.size()));
        for (const Json& sort : recorded) {
            sorts.append(model_parsing::parseInt(sort));
        }
        vote.selectedSorts = std::move(sorts);
    }
    return vote;
}
