#pragma once

#include "theme/app_icons.h"
#include "widgets/common/hover_button.h"

#include <QColor>

#include <optional>

// One button of the composer toolbar: an 18-pixel glyph in a 36-pixel rounded square, its
// tooltip also its accessible name. A toggle shows whether its attribute is set on the
// selection by a filled square (setActive); a disabled button dims its glyph. A colour button
// can draw a bar of the selection's colour under its glyph (setSwatch).
class ComposerToolbarButton final : public HoverButton {
    Q_OBJECT

public:
    static constexpr int kIconSize = 18;
    static constexpr int kButtonSize = 36;

    ComposerToolbarButton(appIcons::Glyph glyph, const QString& tooltip, const QString& key,
                          QWidget* parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);
    const std::optional<QColor>& swatch() const { return m_swatch; }
    void setSwatch(std::optional<QColor> color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    appIcons::Glyph m_glyph;
    bool m_active = false;
    std::optional<QColor> m_swatch;
};
