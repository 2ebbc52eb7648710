#pragma once

#include <QDialog>

class QVBoxLayout;

// A Material dialog: a rounded card over a dimming barrier that covers the parent window.
// Clicking the barrier or pressing Esc rejects it. Content goes into cardLayout().
class AppDialog : public QDialog {
    Q_OBJECT

public:
    explicit AppDialog(QWidget* parent = nullptr);

    QWidget* card() const { return m_card; }
    QVBoxLayout* cardLayout() const { return m_cardLayout; }
    // The colour of the card; the theme's surface-container-high when not set.
    void setCardColor(const QColor& color);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* host() const;
    void followHost();
    void placeCard();

    QWidget* m_card = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QColor m_cardColor;
};
