#pragma once

#include "theme/color/color_scheme.h"

#include <QColor>
#include <QString>
#include <QWidget>

// A thin line, a label, a thin line, across the width: the label in the label-large style
// centred in the contents rectangle with 12 px of room on each side. Callers set the height
// and margins; taps pass through.
class LabeledDivider final : public QWidget {
public:
    LabeledDivider(QString label, QColor ColorScheme::*labelColor, bool bold,
                   QWidget* parent = nullptr);

    const QString& label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QString m_label;
    QColor ColorScheme::*m_labelColor;
    bool m_bold;
};
