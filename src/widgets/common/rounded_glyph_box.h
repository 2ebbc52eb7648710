#pragma once

#include "theme/app_icons.h"
#include "theme/color/color_scheme.h"

#include <QString>
#include <QWidget>

// An icon glyph centred in a fixed square with rounded corners, by default in the
// on-surface-variant colour on the highest surface container. Its tooltip is also its accessible
// name.
class RoundedGlyphBox final : public QWidget {
    Q_OBJECT

public:
    struct Look {
        int boxSize = 28;
        double radius = 8;
        double iconSize = 16;
        QColor ColorScheme::*fill = &ColorScheme::surfaceContainerHighest;
        QColor ColorScheme::*ink = &ColorScheme::onSurfaceVariant;
    };

    RoundedGlyphBox(appIcons::Glyph glyph, const QString& tooltip, Look look,
                    QWidget* parent = nullptr);

    appIcons::Glyph glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    appIcons::Glyph m_glyph;
    Look m_look;
};
