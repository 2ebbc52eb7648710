#pragma once

#include "theme/app_icons.h"
#include "theme/color/color_scheme.h"

#include <QWidget>

// A fact about a poll on a fully rounded pill: a small icon and a bold label.
class VoteMetaPill final : public QWidget {
    Q_OBJECT

public:
    VoteMetaPill(appIcons::Glyph glyph, const QString& label, QColor ColorScheme::*background,
                 QColor ColorScheme::*foreground, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    appIcons::Glyph glyph() const { return m_glyph; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    appIcons::Glyph m_glyph;
    QString m_label;
    QColor ColorScheme::*m_background;
    QColor ColorScheme::*m_foreground;
};
