#pragma once

#include "theme/app_icons.h"
#include "widgets/common/hover_button.h"

// A stadium chip holding one 18-size icon, with a tooltip. The neutral kind has the colours of
// the count chips; the primary kind the secondary container colours.
class IconActionChip final : public HoverButton {
    Q_OBJECT

public:
    enum class Kind { neutral, primary };

    IconActionChip(appIcons::Glyph glyph, const QString& tooltip, Kind kind,
                   QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    appIcons::Glyph m_glyph;
    Kind m_kind;
};
