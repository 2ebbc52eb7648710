#pragma once

#include <QWidget>

#include <limits>

class ThreadRepliesDividerPill;

// Between the lighted replies and the floors: a line, the pill "全部回复" and a line. With a
// finite content width the row is centred and at most that width plus 24 wide.
class ThreadRepliesSectionDivider final : public QWidget {
    Q_OBJECT

public:
    explicit ThreadRepliesSectionDivider(
        double maxContentWidth = std::numeric_limits<double>::infinity(),
        QWidget* parent = nullptr);

    void setMaxContentWidth(double maxContentWidth);
    // The part of the width the row takes.
    QRect rowRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePill();

    double m_maxContentWidth;
    ThreadRepliesDividerPill* m_pill;
};
