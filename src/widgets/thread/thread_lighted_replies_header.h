#pragma once

#include <QWidget>

#include <limits>

class QVariantAnimation;
class ThreadLightedRepliesToggle;

// The header of the lighted replies: on the page's background, a card with a bulb, "亮回复",
// how many there are and whether they are shown, and "展开" or "收起" with an arrow that turns.
// The whole card is one tap target.
class ThreadLightedRepliesHeader final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 68;

    explicit ThreadLightedRepliesHeader(QWidget* parent = nullptr);

    void setValues(int count, bool collapsed);
    void setMaxContentWidth(double maxContentWidth);
    int count() const { return m_count; }
    bool isCollapsed() const { return m_collapsed; }
    QString subtitle() const;
    QString actionWord() const;

Q_SIGNALS:
    void toggled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ThreadLightedRepliesToggle;

    void placeCard();
    QRect cardRect() const;

    QWidget* m_card;
    ThreadLightedRepliesToggle* m_toggle;
    QVariantAnimation* m_turn;
    double m_maxContentWidth = std::numeric_limits<double>::infinity();
    double m_angle = 0;
    int m_count = 0;
    bool m_collapsed = false;
};
