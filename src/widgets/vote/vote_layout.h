#pragma once

#include "models/vote/vote.h"
#include "viewModels/vote/vote_choice.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;
class VoteActionBar;
class VoteButton;
class VoteInfoWidget;

// What the text and the picture layouts of a loaded poll share, inside the poll card: the
// head, the user's choice and its rules, the confirm bar (while the poll takes votes) and the
// "取消投票" button (while a recorded vote can be withdrawn). The layout only asks: voting and
// withdrawing leave as signals, and the owner says when it is busy.
class VoteLayout : public QWidget {
    Q_OBJECT

public:
    const Vote& vote() const { return m_vote; }
    bool isBusy() const { return m_busy; }
    bool canCancel() const { return m_canCancel; }
    // The options chosen now, in the order chosen.
    const QList<qint64>& selectedSorts() const { return m_choice.sorts(); }
    bool canToggle(qint64 sort) const { return m_choice.canToggle(m_vote, m_busy, sort); }

    // A new poll object: the choice starts again from its recorded vote.
    void setVote(const Vote& vote, bool canCancel);
    // The choice stays.
    void setBusy(bool busy);
    // What a tap on the option does.
    void toggleOption(qint64 sort);

    VoteInfoWidget* infoWidget() const { return m_info; }
    VoteActionBar* actionBar() const { return m_actionBar; }
    VoteButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // The choice, in the order chosen.
    void submitRequested(const QList<qint64>& sorts);
    void cancelRequested();

protected:
    VoteLayout(const Vote& vote, bool busy, bool canCancel, QWidget* parent);

    // Puts the layout's own parts below the head, in order; call once from the constructor.
    void addSection(QWidget* section);
    // Shows the poll, the choice and the busy state; call at the end of the constructor.
    void refresh();

    // The poll changed: its options may differ.
    virtual void applyVote() = 0;
    // The choice, the busy state or the poll changed.
    virtual void refreshOptions() = 0;

    bool isSelected(qint64 sort) const { return m_choice.isSelected(sort); }

private:
    Vote m_vote;
    bool m_busy;
    bool m_canCancel;
    VoteChoice m_choice;
    QVBoxLayout* m_column;
    int m_nextSection = 1;
    VoteInfoWidget* m_info;
    VoteActionBar* m_actionBar;
    VoteButton* m_cancel;
};
