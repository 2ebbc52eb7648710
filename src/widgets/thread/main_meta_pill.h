#pragma once

#include "theme/app_icons.h"

#include <QString>
#include <QWidget>

// A counter of the main post: a 14-size icon and a short text in a fully rounded pill.
class MainMetaPill final : public QWidget {
    Q_OBJECT

public:
    MainMetaPill(appIcons::Glyph glyph, const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    appIcons::Glyph glyph() const { return m_glyph; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont textFont() const;

    appIcons::Glyph m_glyph;
    QString m_text;
};
