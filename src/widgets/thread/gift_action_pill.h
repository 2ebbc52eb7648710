#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

// The gift control of a reply with a known or loadable gift total: one stadium made of a left
// part (gift icon and the total, "--" when unknown; a tap asks to send a gift) and a right part
// (refresh icon, or a spinner while the total loads, when it takes no taps).
// Keys: reply-gift-pill-<pid>, its parts reply-gift-pill-left-<pid> and
// reply-gift-pill-refresh-<pid>, the total reply-gift-pill-text-<pid>.
class GiftActionPill final : public QWidget {
    Q_OBJECT

public:
    explicit GiftActionPill(const QString& pid, QWidget* parent = nullptr);

    // None shows "--".
    void setTotalText(const std::optional<QString>& text);
    QString totalText() const;
    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return m_refreshing; }

    QSize sizeHint() const override;
    // The gift icon's place in the pill; the total stands beside it.
    QRect giftIconRect() const;

Q_SIGNALS:
    void giftTapped();
    void refreshTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Part;

    // The parts at the widths of their content, and the total beside its icon.
    void placeParts();

    Part* m_left;
    Part* m_right;
    QLabel* m_text;
    QWidget* m_spinner;
    bool m_refreshing = false;
};
