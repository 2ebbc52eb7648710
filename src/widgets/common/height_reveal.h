#pragma once

#include <QWidget>

// Shows a share of its panel's height, from none (hidden) to all of it, the panel drawn from
// the top and clipped below, so that what holds it grows and shrinks with it. The share is
// set by the owner's animation.
class HeightReveal final : public QWidget {
public:
    HeightReveal(QWidget* panel, QWidget* parent = nullptr);

    QWidget* panel() const { return m_panel; }
    double openness() const { return m_openness; }
    // 0 hides the panel, 1 shows all of it.
    void setOpenness(double openness);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int panelHeight(int width) const;
    void place();

    QWidget* m_panel;
    double m_openness = 0;
};
