#pragma once

#include "widgets/common/hover_button.h"

class QVariantAnimation;

// The toolbar's expand toggle: a text button with a down arrow and "展开非兼容格式" while the
// panel is closed, "收起非兼容格式" while it is open. On each change the arrow turns by half a
// turn and the old label fades into the new one, over 220 ms (ease-out cubic).
class ComposerToolbarExpandToggle final : public HoverButton {
    Q_OBJECT

public:
    static constexpr int kAnimationMs = 220;

    explicit ComposerToolbarExpandToggle(QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The label it settles on.
    QString label() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QString labelFor(bool expanded);

    bool m_expanded = false;
    // 0 closed to 1 open: the arrow's turn.
    double m_openness = 0;
    // 0 the old label to 1 the new one.
    double m_fade = 1;
    QVariantAnimation* m_animation;
};
