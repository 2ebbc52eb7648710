#pragma once

#include "theme/app_icons.h"
#include "widgets/common/hover_button.h"

#include <QColor>

#include <optional>

class QLabel;
class ThemeColorPreviewDot;

// One colour of the theme colour page: a pill with a dot of the colour, the label and an
// optional trailing icon. Selected, it is filled with the colour and its text is white on a
// dark colour and near-black on a light one; otherwise it is the colour at 14 % under text in
// the scheme's on-surface-variant. Object names: "theme-colors-page-option-<id>", its label
// "…-label" and its icon "…-trailing".
class ThemeColorChip final : public HoverButton {
    Q_OBJECT

public:
    ThemeColorChip(const QString& id, const QString& label, QWidget* parent = nullptr);

    void setState(const QColor& color, bool selected, std::optional<appIcons::Glyph> trailing);

    QColor color() const { return m_color; }
    bool isSelected() const { return m_selected; }
    std::optional<appIcons::Glyph> trailingGlyph() const { return m_trailing; }
    // The colour of the label and the trailing icon.
    QColor contentColor() const;
    QLabel* label() const { return m_label; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QColor m_color;
    bool m_selected = false;
    std::optional<appIcons::Glyph> m_trailing;
    ThemeColorPreviewDot* m_dot;
    QLabel* m_label;
    QWidget* m_trailingIcon;
};
