#pragma once

#include "theme/color/color_scheme.h"

#include <QWidget>

#include <limits>

class QVBoxLayout;

// The card of a post on the thread page: a rounded surface (radius 16) with a thin border in
// the outline-variant colour, holding a column with 12 of spacing on every side. The column is
// at most maxContentWidth wide (infinite: no limit), so the card is at most that plus 24; the
// card sits centred in the width its owner gets (centreIn).
class ThreadCardFrame final : public QWidget {
    Q_OBJECT

public:
    ThreadCardFrame(QColor ColorScheme::*fill, double borderOpacity, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return m_column; }

    // Gives the owner a layout that holds only this card, centred and at most
    // maxContentWidth + 24 wide; the owner's height follows the card's.
    void centreIn(QWidget* owner, double maxContentWidth);
    // Changes that limit later.
    void setMaxContentWidth(double maxContentWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor ColorScheme::*m_fill;
    double m_borderOpacity;
    QVBoxLayout* m_column;
    class CentredLayout;
    CentredLayout* m_host = nullptr;
};
