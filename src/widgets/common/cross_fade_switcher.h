#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// Shows one of its pages at a time, sized to that page; switching cross-fades the old page
// out and the new one in. With a slide, the pages also move while they fade: the new page comes
// in from that fraction of its width to the right of its place, the old one leaves the same way,
// and the switcher keeps room for both until the switch ends.
class CrossFadeSwitcher final : public QWidget {
    Q_OBJECT

public:
    explicit CrossFadeSwitcher(int durationMs, QWidget* parent = nullptr);

    int addPage(QWidget* page);
    int currentIndex() const { return m_current; }
    QWidget* currentPage() const;
    void setCurrentIndex(int index);
    // The length of the next switches.
    void setDuration(int durationMs);
    // The slide of the next switches, as a fraction of a page's width; 0 for none.
    void setSlideFraction(double fraction);
    bool isSwitching() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The page's offset to the right at the switch's progress.
    int slideOffset(int width, double remaining) const;
    void placeCurrentPage();

    QList<QWidget*> m_pages;
    int m_current = -1;
    int m_durationMs;
    double m_slideFraction = 0;
    QPixmap m_outgoing;
    double m_progress = 1.0;
    QVariantAnimation* m_animation = nullptr;
    QGraphicsOpacityEffect* m_incomingEffect = nullptr;
};
