#pragma once

#include "theme/app_icons.h"
#include "widgets/common/hover_button.h"

// A pill-shaped button of the home screen's top bar: an icon and, unless compact, a bold label.
class TopBarPillButton : public HoverButton {
    Q_OBJECT

public:
    explicit TopBarPillButton(appIcons::Glyph glyph, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    // Primary container colours instead of the plain surface container ones.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    appIcons::Glyph m_glyph;
    bool m_compact = false;
    bool m_highlighted = false;
};
