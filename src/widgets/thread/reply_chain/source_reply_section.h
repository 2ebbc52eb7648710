#pragma once

#include "widgets/thread/reply_floor.h"

#include <QWidget>

class AppContext;
class CollapsibleReplyCard;
class QGraphicsOpacityEffect;
class QVariantAnimation;

// The head of a level of the reply chain: the level's source reply in a tinted rounded box,
// collapsed when long. It fades in while sliding in from the right when it appears; inside a
// sheet that fades as a whole at that time it only slides, as fades do not nest.
// Key: "source-" and the source pid.
class SourceReplySection final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAppearMs = 220;
    // The slide starts this share of the width to the right.
    static constexpr double kSlideShare = 0.04;

    SourceReplySection(AppContext& context, ReplyFloorConfig config, QWidget* parent = nullptr);
    ~SourceReplySection() override;

    CollapsibleReplyCard* card() const { return m_card; }
    void setConfig(ReplyFloorConfig config);

    static void setAnimationsEnabled(bool enabled);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Box;

    void placeBox();
    // An enclosing widget fades as a whole.
    bool ancestorFades() const;
    // Paints the box directly (its fade is over, or an enclosing sheet began to fade).
    void dropFade();

    Box* m_box;
    CollapsibleReplyCard* m_card;
    QVariantAnimation* m_appear = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
    // 0 at the start of the appearance, 1 in place.
    double m_progress = 1.0;
    bool m_appeared = false;
};
