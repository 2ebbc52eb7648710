#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

class FakeForumServer;

// What the fake forum keeps for the polls embedded in posts. There is one voter: the
// signed-in user.
struct FakeVoteState {
    struct Option {
        qint64 sort = 0;
        QString content;
        qint64 votes = 0;
        // Picture polls only: the picture's address.
        QString attachment;
    };
    struct Poll {
        QString title;
        // 1 for a two-sided picture poll, 0 for text options.
        int votingType = 0;
        qint64 userOptionLimit = 1;
        qint64 userCount = 0;
        bool end = false;
        QString endTimeStr;
        QList<Option> options;
        // The signed-in user's vote.
        QList<qint64> mySorts;
        // The deadline it was created with, in days.
        std::optional<qint64> deadlineDays;
    };

    // Poll ids the demo posts use, with their kinds.
    static constexpr qint64 textPollId = 7880021;     // single choice, not voted yet
    static constexpr qint64 multiplePollId = 7880022; // up to three options
    static constexpr qint64 picturePollId = 7880023;  // two sides with pictures
    static constexpr qint64 endedPollId = 7880024;    // ended, with the user's vote
    static constexpr qint64 votedPollId = 7880025;    // open, the user has voted
    static constexpr qint64 largePollId = 7880026;    // thousands of options
    static constexpr qint64 brokenPollId = 7880029;   // every call answers HTTP 502

    QMap<qint64, Poll> polls;
    // Ids whose every call answers HTTP 502.
    QSet<qint64> brokenPollIds;
    // The id the next poll created through the gateway gets.
    qint64 nextCreatedPollId = 7890001;

    // The poll object as the forum's answers carry it under "data".
    nlohmann::ordered_json pollJson(qint64 id) const;
    // The poll as a thread's edit page carries it ("voteInfo"), or none for an unknown id.
    std::optional<nlohmann::ordered_json> voteInfoJson(qint64 id) const;
};

// Serves loading, creating a poll and withdrawing a vote on the API gateway, voting on the forum
// web site, and the pictures of picture polls on "img." + domain. Requests whose address, headers
// or body differ from what the forum takes get HTTP 400; an unknown poll, an ended poll, a
// second vote and other refusals get the forum's answer with a message. A created poll joins
// `polls` (its deadline as an end time that many days from now) and answers
// {"code":200,"data":<id>,"msg":"success"}; failures are queued per exact path, so per version.
std::shared_ptr<FakeVoteState> registerFakeVoteRoutes(FakeForumServer& server,
                                                      const QString& domain);
