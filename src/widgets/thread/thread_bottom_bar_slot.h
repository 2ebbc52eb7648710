#pragma once

#include <QPointer>
#include <QWidget>

// The place of the thread page's bottom action bar: the bar's frame (surface-container-low with
// a line on top), at least 90 high, and the room it keeps free at its end for the page's
// floating buttons. The bar itself goes in with setBar.
class ThreadBottomBarSlot final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinHeight = 90;

    explicit ThreadBottomBarSlot(QWidget* parent = nullptr);

    // Takes the bar over; a bar set before is deleted.
    void setBar(QWidget* bar);
    QWidget* bar() const { return m_bar; }
    double trailingReserveWidth() const { return m_trailingReserveWidth; }
    void setTrailingReserveWidth(double width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_bar;
    double m_trailingReserveWidth = 0;
};
