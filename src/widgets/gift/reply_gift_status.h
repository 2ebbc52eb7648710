#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// How a gift ended, as the gift sheet's badge shows it.
enum class GiftStatusTone { success, error };

struct GiftStatus {
    QString message;
    GiftStatusTone tone = GiftStatusTone::success;

    bool operator==(const GiftStatus& other) const = default;
};

// "success" or "error".
QString giftStatusToneName(GiftStatusTone tone);

// The left part of the gift sheet's header: nothing, or a pill-shaped badge (at most 220 wide)
// with an icon and the message on one line. A new badge fades in while sliding from 8 % of the
// width on the left; the old one leaves the other way (220 ms). The object name follows the
// state: "reply-gift-status-empty", else "reply-gift-status-" + the tone's name.
class ReplyGiftStatusArea final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTransitionMs = 220;
    static constexpr int kMaxBadgeWidth = 220;

    explicit ReplyGiftStatusArea(QWidget* parent = nullptr);

    void setStatus(const std::optional<GiftStatus>& status);
    const std::optional<GiftStatus>& status() const { return m_status; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The badge's box at the left of the area, before any slide.
    QRectF badgeRect(const GiftStatus& status) const;
    void paintBadge(QPainter& painter, const GiftStatus& status, double shown) const;

    std::optional<GiftStatus> m_status;
    std::optional<GiftStatus> m_leaving;
    // 0 when the change starts, 1 when it is done.
    double m_progress = 1.0;
    QVariantAnimation* m_animation;
};

// The gift sheet's balance: a coin icon and "持有 H币 " followed by the balance text.
class HcoinBalancePill final : public QWidget {
    Q_OBJECT

public:
    explicit HcoinBalancePill(QWidget* parent = nullptr);

    void setBalanceText(const QString& balance);
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_balance;
};
