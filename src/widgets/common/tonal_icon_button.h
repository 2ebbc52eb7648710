#pragma once

#include "widgets/common/hover_button.h"

// A Material 3 filled tonal icon button: a 40 pixel circle with one icon glyph.
class TonalIconButton final : public HoverButton {
    Q_OBJECT

public:
    explicit TonalIconButton(char16_t glyph, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t m_glyph;
};
