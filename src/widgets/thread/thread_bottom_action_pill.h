#pragma once

#include "theme/app_icons.h"
#include "widgets/common/hover_button.h"

#include <QString>

// One pill of the thread's bottom bar: a fully rounded pill with an 18 icon, a gap of 4 and the
// label in bold label-medium, 8 around. Selected it is drawn in the primary container colours;
// disabled its content is on-surface at 38 % and it takes no taps.
class ThreadBottomActionPill final : public HoverButton {
    Q_OBJECT

public:
    ThreadBottomActionPill(appIcons::Glyph icon, const QString& label, QWidget* parent = nullptr);

    void setLook(appIcons::Glyph icon, const QString& label, bool selected);
    appIcons::Glyph icon() const { return m_icon; }
    QString label() const { return text(); }
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    appIcons::Glyph m_icon;
    bool m_selected = false;
};
