#pragma once

#include "models/vote/vote.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class ImageLoader;
class VoteLayout;
class VoteService;

// The live poll of a post, keyed "post-vote-" + id. It loads the poll at once and shows a
// loading card, an error card with "重试", or the poll in the picture layout (two options, both
// with a picture, in a picture poll) or the text layout.
//
// Voting and withdrawing share one busy flag: while it is set every option, the confirm button
// and the withdraw button are disabled and show their busy labels, and another request is
// ignored. A successful request shows the poll the forum answered; a failed one keeps the poll
// and the user's choice and says why in a floating snack bar. Results that arrive after the
// widget is gone, or after it moved to another poll, are dropped.
class VoteWidget final : public QWidget {
    Q_OBJECT

public:
    VoteWidget(VoteService& service, ImageLoader* imageLoader, qint64 voteId,
               QWidget* parent = nullptr);
    ~VoteWidget() override;

    qint64 voteId() const { return m_voteId; }
    // Shows another poll: everything is cleared and that poll loads.
    void setVoteId(qint64 voteId);

    const std::optional<Vote>& vote() const { return m_vote; }
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    bool hasLoadFailure() const { return m_loadFailed; }
    // The layout of the loaded poll, if one is shown.
    VoteLayout* layoutView() const;

    // Loads the poll again from the start.
    void retry();
    // Votes for these option sorts; ignored while busy.
    void submitVote(const QList<qint64>& sorts);
    // Withdraws the user's vote; ignored while busy.
    void cancelVote();

Q_SIGNALS:
    // The poll, the loading state or the busy flag changed.
    void stateChanged();

private:
    enum class Shown { nothing, loading, error, text, dual };

    void startLoad();
    QCoro::Task<> loadVote(quint64 generation);
    QCoro::Task<> runAction(bool cancel, QList<qint64> sorts);
    Shown wanted() const;
    void render();
    void setContent(QWidget* content, Shown shown);

    VoteService& m_service;
    ImageLoader* m_imageLoader;
    qint64 m_voteId;
    std::optional<Vote> m_vote;
    // Moves on whenever a poll object arrives; the layout re-seeds the choice from a new one.
    quint64 m_voteRevision = 0;
    quint64 m_shownRevision = 0;
    bool m_loadFailed = false;
    bool m_loading = true;
    bool m_busy = false;
    // Moves on with every new load, so that late answers are dropped.
    quint64 m_generation = 0;
    QWidget* m_content = nullptr;
    Shown m_shown = Shown::nothing;
};
