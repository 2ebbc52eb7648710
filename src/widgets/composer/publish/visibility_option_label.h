#pragma once

#include "theme/app_icons.h"
#include "widgets/common/hover_button.h"

// One segment of the visibility switch: an 18 pixel icon, a gap of 8 and a bold label on one
// line, cut with an ellipsis when too long, centred in the segment. The switch paints the
// sliding selection behind it; the label only changes its colour with the selection.
class VisibilityOptionLabel final : public HoverButton {
    Q_OBJECT

public:
    VisibilityOptionLabel(appIcons::Glyph icon, const QString& text, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // The label as drawn at the current width (elided when it does not fit).
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    appIcons::Glyph m_icon;
    bool m_selected = false;
};
