#pragma once

#include <QWidget>

class QAbstractScrollArea;

// The focus ring of a scroll area, which has no face of its own to draw it on: a layer over the
// whole area, shown while the keyboard has put the focus on the area itself, so that Tab never
// stops on a list without showing where it is. It takes no input and belongs to the area.
class ScrollAreaFocusRing final : public QWidget {
    Q_OBJECT

public:
    explicit ScrollAreaFocusRing(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractScrollArea* m_area;
};
