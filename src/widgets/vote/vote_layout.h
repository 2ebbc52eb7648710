#pragma once

#include "models/vote/vote.h"

#include <QWidget>

class PollViewModel;
class QVBoxLayout;
class VoteActionBar;
class VoteButton;
class VoteInfoWidget;

// What the text and the picture layouts of a loaded poll share, inside the poll card: the
// head, the user's choice and its rules, the confirm bar (while the poll takes votes) and the
// "取消投票" button (while a recorded vote can be withdrawn). The layout renders the poll model
// and forwards taps to it; the owner calls showVote() when the model holds another poll object
// and refresh() when its choice or busy flag changed.
class VoteLayout : public QWidget {
    Q_OBJECT

public:
    PollViewModel& model() const { return m_model; }
    // The poll as shown now.
    const Vote& vote() const { return m_vote; }

    // Shows the model's poll object: its options may differ.
    void showVote();
    // Shows the model's choice and busy flag.
    void refresh();

    VoteInfoWidget* infoWidget() const { return m_info; }
    VoteActionBar* actionBar() const { return m_actionBar; }
    VoteButton* cancelButton() const { return m_cancel; }

protected:
    // The model holds a poll.
    VoteLayout(PollViewModel& model, QWidget* parent);

    // Puts the layout's own parts below the head, in order; call once from the constructor.
    void addSection(QWidget* section);

    // The poll changed: its options may differ.
    virtual void applyVote() = 0;
    // The choice, the busy state or the poll changed.
    virtual void refreshOptions() = 0;

    bool isSelected(qint64 sort) const;
    bool canToggle(qint64 sort) const;
    // What a tap on the option does.
    void toggleOption(qint64 sort);

private:
    PollViewModel& m_model;
    Vote m_vote;
    QVBoxLayout* m_column;
    int m_nextSection = 1;
    VoteInfoWidget* m_info;
    VoteActionBar* m_actionBar;
    VoteButton* m_cancel;
};
