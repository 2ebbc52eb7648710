#pragma once

#include "models/vote/vote.h"
#include "utils/change_notifier.h"
#include "viewModels/vote/vote_choice.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppContext;
class VoteService;

// The state of one live poll in a post: loading it (again after a failure), the poll the forum
// answered, the user's choice, voting and withdrawing, and every sentence the poll view shows.
//
// Nothing loads until load() is called. Voting and withdrawing share one busy flag: while it is
// set the choice cannot change and another request is ignored. A successful request shows the
// poll the forum answered and starts the choice again from its recorded vote; a failed one keeps
// the poll and the choice and tells why through messageRequested(). A new load (a retry or
// another poll) drops every answer still on its way, and so does deleting the model.
class PollViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    // Builds the model of one poll; empty when no vote service is provided.
    using Factory = std::function<std::unique_ptr<PollViewModel>(qint64 voteId)>;

    static inline const QString loadingText = QStringLiteral("正在加载投票内容");
    static inline const QString loadErrorTitle = QStringLiteral("投票加载失败");
    static inline const QString loadErrorMessage =
        QStringLiteral("网络状态不稳定时可能会出现这个问题，你可以稍后再试一次。");

    PollViewModel(VoteService& service, qint64 voteId, QObject* parent = nullptr);
    ~PollViewModel() override;

    // Models over the context's vote service, or an empty factory without one.
    static Factory factory(AppContext& context);

    qint64 voteId() const { return m_voteId; }
    // Another poll: everything is cleared and that poll loads.
    void setVoteId(qint64 voteId);

    const std::optional<Vote>& vote() const { return m_vote; }
    // Moves on whenever another poll object arrives.
    quint64 voteRevision() const { return m_voteRevision; }
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    bool hasLoadFailure() const { return m_loadFailed; }

    // The options chosen now, in the order chosen.
    const QList<qint64>& selectedSorts() const { return m_choice.sorts(); }
    bool isSelected(qint64 sort) const { return m_choice.isSelected(sort); }
    bool canToggle(qint64 sort) const;
    // The poll takes votes, nothing is being sent and something is chosen.
    bool canSubmit() const;
    // A recorded vote in an open poll: the withdraw button shows.
    bool canCancel() const;

    // "已选择 1 / 3 项" and the hint under it, for the choice now.
    QString choiceSummary() const;
    QString choiceHint() const;
    // A limit below 1 counts as 1.
    static QString choiceSummaryText(int chosenCount, qint64 userOptionLimit);
    static QString choiceHintText(int chosenCount, bool busy);

    // Loads the poll from the start.
    void load();
    // What a tap on the option does.
    void toggleOption(qint64 sort);
    // Votes for the choice; ignored unless canSubmit().
    void submitChoice();
    // Withdraws the user's vote; ignored while busy and unless canCancel().
    void cancelVote();

Q_SIGNALS:
    // Why a vote or a withdrawal failed.
    void messageRequested(const QString& message);

private:
    QCoro::Task<> loadVote(quint64 generation);
    QCoro::Task<> runAction(bool cancel, QList<qint64> sorts);
    void takeVote(std::optional<Vote> vote);

    VoteService& m_service;
    qint64 m_voteId;
    std::optional<Vote> m_vote;
    quint64 m_voteRevision = 0;
    VoteChoice m_choice;
    bool m_loadFailed = false;
    bool m_loading = true;
    bool m_busy = false;
    // Moves on with every new load, so that late answers are dropped.
    quint64 m_generation = 0;
};
