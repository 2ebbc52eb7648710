#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class CircularSpinner;
class ClampedLabel;
class CrossFadeSwitcher;
class HcoinAssetViewModel;
class PillBadge;
class QLabel;
class QPushButton;
class QToolButton;

// The coin card of the "me" page ("me-feature-hcoin"): the coin tile, "H币", the receive
// status (its badge fades and slides in from 8 % of its width to the right over 220 ms, and out
// the same way) and the refresh button; "当前持有" and the balance, which cross-fades over 180 ms
// when it changes; and the full-width "领取" button. It owns its view model and renders it; the
// page hears of what to show or open through its signals.
class HcoinAssetCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBalanceFadeMs = 180;
    static constexpr int kStatusFadeMs = 220;
    static constexpr int kStatusMaxWidth = 180;
    static constexpr double kStatusSlideFraction = 0.08;

    // The card takes the model over.
    explicit HcoinAssetCard(HcoinAssetViewModel* model, QWidget* parent = nullptr);

    void setAccount(bool isAuthenticated, std::optional<QString> puid);
    HcoinAssetViewModel* viewModel() const { return m_model; }
    QToolButton* refreshButton() const { return m_refresh; }
    QPushButton* receiveButton() const { return m_receive; }
    // The label that shows the balance now.
    QLabel* balanceLabel() const;
    // The receive status area: its empty page, or the badge "领取成功".
    CrossFadeSwitcher* receiveStatusArea() const { return m_status; }

Q_SIGNALS:
    void loginRequested();
    void messageRequested(const QString& message, int maxWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void sync();
    void applyStyle();
    void placeSpinners();

    HcoinAssetViewModel* m_model;
    QToolButton* m_refresh;
    CircularSpinner* m_refreshSpinner;
    QPushButton* m_receive;
    CircularSpinner* m_receiveSpinner;
    CrossFadeSwitcher* m_status;
    QWidget* m_statusEmpty;
    PillBadge* m_statusBadge;
    CrossFadeSwitcher* m_balance;
    QLabel* m_balanceLabels[2];
    QLabel* m_heldLabel;
    ClampedLabel* m_title;
};
