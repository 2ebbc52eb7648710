#pragma once

#include "theme/app_icons.h"
#include "widgets/common/hover_button.h"

// A Material 3 filled tonal icon button: a 40 pixel circle with one icon glyph.
class TonalIconButton final : public HoverButton {
    Q_OBJECT

public:
    explicit TonalIconButton(appIcons::Glyph glyph, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    appIcons::Glyph m_glyph;
};
