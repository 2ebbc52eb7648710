#pragma once

#include "widgets/common/hover_button.h"

class QGraphicsOpacityEffect;
class QVariantAnimation;

// The home screen's floating "发表新主贴" button. Put away, it slides down out of view, fades
// out and takes no clicks.
class CreateThreadButton final : public HoverButton {
    Q_OBJECT

public:
    static constexpr int size = 56;

    explicit CreateThreadButton(QWidget* parent = nullptr);

    // Where the button rests while shown.
    void setRestingPosition(QPoint position);
    void setPutAway(bool putAway);
    bool isPutAway() const { return m_putAway; }

    QSize sizeHint() const override { return {size, size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QPoint m_resting;
    double m_slide = 0;
    bool m_putAway = false;
    QVariantAnimation* m_slideAnimation;
    QVariantAnimation* m_fadeAnimation;
    QGraphicsOpacityEffect* m_opacity;
};
