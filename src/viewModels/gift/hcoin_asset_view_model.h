#pragma once

#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class AppContext;
class QTimer;
class ThreadGiftService;

// The coin card of the "me" page: the Hcoin balance, read only when asked, and the collection
// of the coins waiting to be received. Its owner (the card) sets whether someone is signed in
// and the puid.
//
// Refreshing and receiving exclude each other: while one runs, both taps are ignored. Signed
// out, a tap asks for the login page (loginRequested) instead. A receive reads the receivable
// list, collects every item in one call, then refreshes the balance silently and shows
// "领取成功" for 1600 ms. Failures reach the user as the service's sentence (messageRequested);
// the silent refresh shows none. A balance that arrives after the model has gone is dropped, and
// so is everything of one account once another (or nobody) is signed in: the balance goes back to
// "--" at the change.
class HcoinAssetViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    static inline const QString incompleteAccount =
        QStringLiteral("当前账号信息不完整，暂时无法领取H币。");
    static inline const QString nothingToReceive = QStringLiteral("当前没有可领取的H币");
    static constexpr int nothingToReceiveWidth = 260;
    static inline const QString receiveSucceeded = QStringLiteral("领取成功");
    static constexpr int successHintMs = 1600;

    // Without a service every action does nothing.
    explicit HcoinAssetViewModel(ThreadGiftService* service, QObject* parent = nullptr);
    // Over the context's ThreadGiftService, when it has one.
    static HcoinAssetViewModel* fromContext(AppContext& context, QObject* parent = nullptr);

    void setAccount(bool isAuthenticated, std::optional<QString> puid);

    std::optional<qint64> balance() const { return m_balance; }
    // The balance in digits, "--" before the first one arrives.
    QString balanceDisplay() const;
    bool isRefreshing() const { return m_refreshing; }
    bool isReceiving() const { return m_receiving; }
    bool canAct() const { return !m_refreshing && !m_receiving; }
    // "领取成功" for a while after a receive, else none.
    const std::optional<QString>& receiveStatus() const { return m_receiveStatus; }

    QCoro::Task<> refreshTapped();
    QCoro::Task<> receiveTapped();

Q_SIGNALS:
    void loginRequested();
    // maxWidth 0: the snack bar's own width.
    void messageRequested(const QString& message, int maxWidth);

private:
    bool ensureReadyForAuthenticatedAction();
    QCoro::Task<> refreshBalance(bool silentFailure);
    void showReceiveSuccessHint();

    ThreadGiftService* m_service;
    // Raised at every change of the account; an answer for an older one is dropped.
    quint64 m_account = 0;
    bool m_authenticated = false;
    std::optional<QString> m_puid;
    std::optional<qint64> m_balance;
    bool m_refreshing = false;
    bool m_receiving = false;
    std::optional<QString> m_receiveStatus;
    QTimer* m_hintTimer;
};
