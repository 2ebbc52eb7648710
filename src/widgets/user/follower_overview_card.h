#pragma once

#include <QWidget>

class ClampedLabel;
class InlineStateRow;
class MessageFollowerListViewModel;
class PillBadge;

// The head of the follower list: a card with the add-person tile, the heading ("最近关注你的用户"
// without new followers, else how many followed recently), a line on how far the list goes,
// and the chips "新关注 ", "已加载 " and "互关 " with their counts; under it, while the view
// model has a sentence, the inline error with "重试", which asks for a refresh.
class FollowerOverviewCard final : public QWidget {
    Q_OBJECT

public:
    explicit FollowerOverviewCard(MessageFollowerListViewModel& model, QWidget* parent = nullptr);

    void sync();
    InlineStateRow* inlineError() const { return m_error; }

Q_SIGNALS:
    void retryRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MessageFollowerListViewModel& m_model;
    QWidget* m_card;
    ClampedLabel* m_heading;
    ClampedLabel* m_line;
    PillBadge* m_newChip;
    PillBadge* m_loadedChip;
    PillBadge* m_mutualChip;
    InlineStateRow* m_error;
};
