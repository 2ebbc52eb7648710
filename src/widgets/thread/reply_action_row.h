#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class CountActionChip;
class GiftActionPill;
class IconActionChip;

// What the action row of a reply shows.
struct ReplyActionRowState {
    bool isLighted = false;
    bool isLightPending = false;
    int lightCount = 0;
    // Sub-replies; the view-replies chip shows only with at least one and showViewReplies.
    int replyNum = 0;
    bool showViewReplies = false;
    // The gift pill instead of the plain gift chip.
    bool showGiftPill = false;
    std::optional<QString> giftTotalText;
    bool isGiftTotalRefreshing = false;
};

// The action row of a reply card: the light chip, the view-replies chip and the gift control,
// wrapping with 8 between them, then the reply chip at the right. Below 400 wide with all three
// chips, the reply chip goes onto a line of its own, aligned right.
// Keys: reply-action-row-<pid>, reply-light-chip-<pid>, reply-view-replies-chip-<pid>,
// reply-gift-chip-<pid> (or the gift pill's keys), reply-reply-chip-<pid>. A chip that changes
// its width (a new count, total or theme font) is placed anew.
class ReplyActionRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kStackBelowWidth = 400;

    explicit ReplyActionRow(const QString& pid, QWidget* parent = nullptr);

    void setState(const ReplyActionRowState& state);
    const ReplyActionRowState& state() const { return m_state; }

    // The reply chip sits on a line of its own at this width.
    bool isStackedAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void lightTapped();
    void viewRepliesTapped();
    void giftTapped();
    void giftRefreshTapped();
    void replyTapped();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QWidget*> visibleChips() const;
    // Places the children for the width (when apply) and gives the height they take.
    int arrange(int width, bool apply) const;

    ReplyActionRowState m_state;
    CountActionChip* m_light;
    CountActionChip* m_viewReplies;
    IconActionChip* m_giftChip;
    GiftActionPill* m_giftPill;
    IconActionChip* m_reply;
};
