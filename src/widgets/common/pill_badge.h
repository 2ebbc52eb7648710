#pragma once

#include "theme/app_icons.h"
#include "theme/color/color_scheme.h"
#include "theme/text_theme.h"

#include <QFont>
#include <QSize>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <optional>

// A small badge: an optional icon and a short text on a filled pill, painted from theme colours.
// Without an icon the text is centred; with one it follows the icon. The badge keeps the size
// of its content.
class PillBadge : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QColor ColorScheme::*fill = &ColorScheme::surfaceContainerHighest;
        QColor ColorScheme::*ink = &ColorScheme::onSurfaceVariant;
        TextRole role = TextRole::labelMedium;
        QFont::Weight weight = QFont::DemiBold;
        // None for no icon.
        appIcons::Glyph glyph = 0;
        int iconSize = 14;
        int iconGap = 4;
        int paddingX = 10;
        int paddingY = 6;
        // At least this tall; with fixedHeight, exactly.
        int minHeight = 0;
        std::optional<int> fixedHeight;
        // Corner radius; none for fully rounded ends.
        std::optional<double> radius;
    };

    PillBadge(const QString& text, const Look& look, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    appIcons::Glyph glyph() const { return m_look.glyph; }
    // The accessible name follows the text.
    void setText(const QString& text);
    const Look& look() const { return m_look; }
    // Only the colours change: the badge keeps its size.
    void setColors(QColor ColorScheme::*fill, QColor ColorScheme::*ink);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont textFont() const;
    // Drops the measures and the laid-out text kept for painting.
    void forgetLayout();

    QString m_text;
    Look m_look;
    // Kept until the text, font or theme changes: lists paint many badges on every scroll step.
    mutable std::optional<QSize> m_sizeHint;
    QStaticText m_staticText;
};
