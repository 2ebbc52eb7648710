#pragma once

#include <QWidget>

class QVariantAnimation;

// A collapsible card: a header row with a chevron and the summary in bold, and, while open,
// a thin divider and the body. Tapping the header opens or closes it when it has a body; the
// chevron turns a quarter turn and the height changes over 180 ms, easing in and out. The
// header is one tap target (its text is not selected), except for the links in the summary:
// a tap on one of them activates the link and leaves the card as it is.
class PelorandDetailsWidget final : public QWidget {
    Q_OBJECT

public:
    static constexpr int animationMs = 180;

    // Takes both views; summary without a body cannot be opened.
    PelorandDetailsWidget(QWidget* summary, QWidget* body, bool hasBody, bool initiallyOpen,
                          QWidget* parent = nullptr);

    QWidget* summary() const { return m_summary; }
    QWidget* body() const { return m_body; }
    bool hasBody() const { return m_hasBody; }
    bool isOpen() const { return m_open; }
    bool isAnimating() const;
    // Flips the state when there is a body.
    void toggle();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void openChanged(bool open);
    // A link of the summary was tapped.
    void linkActivated(const QString& href);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int headerHeight(int width) const;
    int bodyHeight(int width) const;
    int contentWidth(int width) const;
    QRect headerRect() const;
    // The address of the summary link under a point of this widget, if any.
    QString summaryLinkAt(const QPoint& point) const;
    void arrange();

    QWidget* m_summary;
    QWidget* m_body;
    bool m_hasBody;
    bool m_open;
    // 0 closed .. 1 open.
    double m_progress;
    QVariantAnimation* m_animation;
    bool m_pressed = false;
    QString m_pressedLink;
};
