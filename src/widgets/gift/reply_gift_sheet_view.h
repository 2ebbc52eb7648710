#pragma once

#include "models/thread/thread_gift.h"
#include "utils/result.h"
#include "widgets/gift/reply_gift_status.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class HcoinBalancePill;
class ImageLoader;
class QPushButton;
class QTimer;
class ReplyGiftGrid;
class ReplyGiftStatusArea;

// The content of the gift sheet: the status badge and the balance, two rows of gifts and the
// button to the gifts the reply received. It sends nothing itself: a tile runs the give
// callback, then the refresh callback for the new balance. While a gift is under way every
// tile is disabled. Each outcome shows as a badge for 1600 ms; a newer one replaces it and
// starts the time again. An initial message shows once as an error badge after the first
// frame.
class ReplyGiftSheetView final : public QWidget {
    Q_OBJECT

public:
    using Give = std::function<QCoro::Task<Result<QString>>(const ThreadGift& gift)>;
    using RefreshBalance = std::function<QCoro::Task<Result<qint64>>(bool forceRefresh)>;

    static constexpr int kStatusDurationMs = 1600;
    static inline const QString defaultSuccessText = QStringLiteral("投币成功");

    ReplyGiftSheetView(const QList<ThreadGift>& gifts, const QString& balanceText,
                       QString initialMessage, Give give, RefreshBalance refresh,
                       ImageLoader* images, QWidget* parent = nullptr);

    // How long a badge stays, for every sheet; tests shorten it.
    static void setStatusDurationMs(int durationMs);
    static int statusDurationMs();

    // Shows the trimmed message as the badge; an empty one shows nothing.
    void showStatus(const QString& message, GiftStatusTone tone);
    const std::optional<GiftStatus>& status() const;
    QString balanceText() const { return m_balanceText; }
    bool isBusy() const { return m_busy; }
    const QTimer* statusTimer() const { return m_statusTimer; }
    ReplyGiftGrid* grid() const { return m_grid; }

Q_SIGNALS:
    // "查看该回复收到的所有礼物" was clicked.
    void viewReceivedRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> giveGift(ThreadGift gift);
    void setBusy(bool busy);
    void setBalanceText(const QString& balance);
    void showInitialMessageIfNeeded();
    void applyStyle();

    Give m_give;
    RefreshBalance m_refresh;
    QString m_balanceText;
    QString m_initialMessage;
    bool m_initialMessageShown = false;
    bool m_initialMessageScheduled = false;
    bool m_busy = false;
    ReplyGiftStatusArea* m_statusArea;
    HcoinBalancePill* m_balancePill;
    ReplyGiftGrid* m_grid;
    QPushButton* m_viewReceived;
    QTimer* m_statusTimer;
};
