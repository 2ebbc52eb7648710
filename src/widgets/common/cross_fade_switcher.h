#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// Shows one of its pages at a time, sized to that page; switching cross-fades the old page
// out and the new one in.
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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QWidget*> m_pages;
    int m_current = -1;
    int m_durationMs;
    QPixmap m_outgoing;
    double m_progress = 1.0;
    QVariantAnimation* m_animation = nullptr;
    QGraphicsOpacityEffect* m_incomingEffect = nullptr;
};
