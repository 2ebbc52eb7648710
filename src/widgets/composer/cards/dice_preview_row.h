#pragma once

#include "widgets/common/hover_button.h"

class QLabel;

// The dice card's preview row: an icon, "预览" and, on the right, the notation. When
// interactive it also says "展开设置" or "收起设置" and ends in a down arrow that turns by
// half a turn as the settings open (setOpenness, 0 closed to 1 open); a tap emits clicked().
// When not interactive it shows no label and no arrow and answers no tap.
//
// Object names: the notation "composer-dice-notation", the label "composer-dice-settings-label".
class DicePreviewRow final : public HoverButton {
    Q_OBJECT

public:
    DicePreviewRow(bool interactive, QWidget* parent = nullptr);

    void setNotation(const QString& notation);
    QString notation() const;
    void setExpanded(bool expanded);
    // The arrow's turn, 0 (pointing down) to 1 (pointing up).
    void setOpenness(double openness);
    double openness() const { return m_openness; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyStyle();

    bool m_interactive;
    QLabel* m_previewLabel = nullptr;
    QLabel* m_notation = nullptr;
    QLabel* m_settingsLabel = nullptr;
    double m_openness = 0;
};
