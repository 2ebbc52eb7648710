#pragma once

#include "services/vote/vote_service.h"

#include <QCoro/QCoroTask>

// The vote service over the fake forum that counts its calls once they have ended, so that a
// test knows when an answer was handled even when nothing shows it.
class CountingVoteService final : public VoteService {
public:
    using VoteService::VoteService;

    int loadsEnded = 0;
    int actionsEnded = 0;

    QCoro::Task<Vote> getVote(qint64 voteId) override
    {
        return counted(VoteService::getVote(voteId), loadsEnded);
    }
    QCoro::Task<Vote> voteFor(qint64 voteId, QList<qint64> sorts) override
    {
        return counted(VoteService::voteFor(voteId, std::move(sorts)), actionsEnded);
    }
    QCoro::Task<Vote> cancelVote(qint64 voteId) override
    {
        return counted(VoteService::cancelVote(voteId), actionsEnded);
    }

private:
    template <typename T>
    static QCoro::Task<T> counted(QCoro::Task<T> task, int& ended)
    {
        struct Count {
            int& ended;
            ~Count() { ++ended; }
        } count{ended};
        co_return co_await std::move(task);
    }
};
