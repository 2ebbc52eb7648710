#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>

class QVBoxLayout;

// A Material dialog: a rounded card over a dimming barrier. With a parent it is drawn inside the
// parent's window, as a child that covers the whole window (or only the parent, see Cover), so
// it needs no window of its own (translucent windows turn black without a compositor); without
// one it is a small window of its own. While it is shown, clicks on the covered area reach only
// the dialog and Tab stays inside it. Clicking the barrier or pressing Esc rejects it, and so does
// the window's "back" (the mouse's back button, Esc with no focus widget) while it is the top
// overlay, so that it never stays over a page that is gone. Content goes into cardLayout().
class AppDialog : public QDialog {
    Q_OBJECT

public:
    // What a dialog with a parent covers: the parent's whole window, or the parent alone (a
    // dialog that belongs to one part of the window, such as one navigator's pages).
    enum class Cover { window, parent };

    explicit AppDialog(QWidget* parent = nullptr, Cover cover = Cover::window);

    // Shows the dialog without waiting; its end comes through finished().
    void open() override;

    QWidget* card() const { return m_card; }
    QVBoxLayout* cardLayout() const { return m_cardLayout; }
    // The colour of the card; the theme's surface-container-high when not set.
    void setCardColor(const QColor& color);
    // The widget that takes the keyboard when the dialog opens (where the user will type); by
    // default the default button, else the first widget that takes focus.
    void setInitialFocus(QWidget* widget) { m_initialFocus = widget; }
    // The colour of the card of the dialog that holds the widget (the theme's surface when no
    // dialog does): for content that paints an opaque background of its own.
    static QColor cardColorUnder(const QWidget* widget);

protected:
    // How the card is drawn under its content.
    struct CardLook {
        QColor color;
        double radius = 28;
        // No border when invalid.
        QColor border;
        // Only the top corners are rounded (a card on the window's bottom edge).
        bool squareBottom = false;
    };

    // Where the card goes in the covered window; centred by default.
    virtual QRect cardGeometry() const;
    // The colour laid over the window around the card.
    virtual QColor barrierColor() const;
    virtual CardLook cardLook() const;
    // Places the card again, after something that cardGeometry() reads changed.
    void placeCard();
    // The window's "back" while this is the top overlay; rejects by default.
    virtual void handleBack();
    // No other dialog or sheet of the window lies over this one.
    bool isTopOverlay() const;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct CardEdgesKey {
        QSize size;
        QColor color;
        double radius = 0;
        QColor border;
        bool squareBottom = false;
        QColor shadow;
        qreal ratio = 1;
        bool operator==(const CardEdgesKey& other) const = default;
    };

    // The card of this size and look over its shadow, with kShadowReach of room all round.
    const QImage& cardEdges(const CardLook& look, QSize cardSize) const;
    QWidget* host() const;
    // Takes the covered area's size, and raises the dialog over its siblings when asked.
    void followHost(bool raise);
    void takeFocus();
    QList<QWidget*> focusChain() const;

    Cover m_cover;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QColor m_cardColor;
    QPointer<QWidget> m_focusBefore;
    QPointer<QWidget> m_initialFocus;
    mutable QImage m_cardEdges;
    mutable CardEdgesKey m_cardEdgesKey;
};
