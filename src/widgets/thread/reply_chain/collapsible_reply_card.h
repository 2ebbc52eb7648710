#pragma once

#include "widgets/thread/reply_floor.h"

#include <QWidget>

class AppContext;
class QPushButton;
class QVariantAnimation;

// A reply card that a long reply does not let grow past 280: cut there, covered at the bottom
// by a fade into the surface colour and asleep (no taps, no scrolling) until "展开原文" below it
// shows it whole; "收起原文" cuts it again. It starts collapsed and is measured again whenever
// the card's layout changes; changes of height animate over 240 ms from the top (tests switch
// animations off). Keys: the toggle thread-reply-sheet-source-toggle, the fade
// thread-reply-sheet-source-fade.
class CollapsibleReplyCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCollapsedHeight = 280;
    static constexpr int kAnimationMs = 240;

    CollapsibleReplyCard(AppContext& context, ReplyFloorConfig config, QWidget* parent = nullptr);
    ~CollapsibleReplyCard() override;

    ReplyFloor* floor() const { return m_floor; }
    // Updates the card in place (see ReplyFloor::setConfig); the expansion stays.
    void setConfig(ReplyFloorConfig config);

    bool isExpanded() const { return m_expanded; }
    bool isOverflowing() const { return m_overflowing; }
    // The card's visible height, including an animation under way.
    int shownHeight() const;
    QPushButton* toggleButton() const { return m_toggle; }

    static void setAnimationsEnabled(bool enabled);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Viewport;
    class Fade;

    int measureFloor(int width) const;
    int targetShownHeight(int fullHeight) const;
    void setExpanded(bool expanded);
    // Measures the card again and moves towards the height that follows.
    void relayout();
    void placeChildren();
    void applyToggleStyle();

    Viewport* m_viewport;
    ReplyFloor* m_floor;
    Fade* m_fade;
    QPushButton* m_toggle;
    QVariantAnimation* m_animation;
    bool m_expanded = false;
    // Assumed until measured, so that the first frame shows the card collapsed.
    bool m_overflowing = true;
    int m_fullHeight = 0;
    double m_shown = -1;
};
