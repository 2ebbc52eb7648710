#pragma once

#include "theme/app_icons.h"
#include "widgets/common/hover_button.h"

class QVariantAnimation;

// One option of the user home's tab selector: its icon and bold label centred (the label never
// wraps and fades out when it does not fit), filled while selected. A checkable button: its
// checked state is the selection. Only keyboard focus draws the focus ring.
class UserHomeDisplayOption final : public HoverButton {
    Q_OBJECT

public:
    static constexpr int fillMs = 180;

    UserHomeDisplayOption(const QString& label, appIcons::Glyph icon, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    // 0 unfilled to 1 filled.
    double fill() const { return m_fill; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    appIcons::Glyph m_icon;
    QVariantAnimation* m_animation;
    double m_fill = 0;
};
