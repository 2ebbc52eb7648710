/*
 * Runs the coin card's two actions as coroutines over the gift service. m_refreshing or
 * m_receiving goes up before a service call is awaited, and canAct() reads both to ignore taps
 * meanwhile. A coroutine remembers m_account when it starts and compares it after an await, so an
 * answer for a replaced account changes nothing. A receive passes through listing, collecting, a
 * silent balance refresh and the timed hint, in that order.
 */
#include "viewModels/gift/hcoin_asset_view_model.h"

#include "services/thread/thread_gift_service.h"
#include "utils/app_context.h"
#include "utils/single_line_text.h"
#include "utils/text_rules.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

HcoinAssetViewModel::HcoinAssetViewModel(ThreadGiftService* service, QObject* parent)
    : ChangeNotifier(parent)
    , m_service(service)
    , m_hintTimer(new QTimer(this))
{
    // One expiry clears the status. Starting the timer again while it runs restarts the interval,
    // so a second success shows for its full 1600 ms.
    m_hintTimer->setSingleShot(true);
    m_hintTimer->setInterval(successHintMs);
    connect(m_hintTimer, &QTimer::timeout, this, [this] {
        m_receiveStatus.reset();
        notifyListeners();
    });
}

HcoinAssetViewModel* HcoinAssetViewModel::fromContext(AppContext& context, QObject* parent)
{
    return new HcoinAssetViewModel(context.tryRead<ThreadGiftService>(), parent);
}

void HcoinAssetViewModel::setAccount(bool isAuthenticated, std::optional<QString> puid)
{
    // Setting the same account again must not clear the balance or drop a running load.
    if (isAuthenticated == m_authenticated && puid == m_puid) {
        return;
    }
    m_authenticated = isAuthenticated;
    m_puid = std::move(puid);
    // Nothing of the last account stays on the card, and what it still waits for is dropped.
    ++m_account;
    m_balance.reset();
    // Both flags are lowered here because a coroutine of the old account returns without touching
    // them; otherwise canAct() would stay false.
    m_refreshing = false;
    m_receiving = false;
    m_receiveStatus.reset();
    m_hintTimer->stop();
    notifyListeners();
}

QString HcoinAssetViewModel::balanceDisplay() const
{
    return m_balance ? QString::number(*m_balance) : QStringLiteral("--");
}

bool HcoinAssetViewModel::ensureReadyForAuthenticatedAction()
{
    if (m_authenticated) {
        return true;
    }
    Q_EMIT loginRequested();
    return false;
}

QCoro::Task<> HcoinAssetViewModel::refreshTapped()
{
    if (!canAct() || !ensureReadyForAuthenticatedAction()) {
        co_return;
    }
    auto refreshing = refreshBalance(false);
    co_await std::move(refreshing);
}

QCoro::Task<> HcoinAssetViewModel::refreshBalance(bool silentFailure)
{
    // Looks at m_refreshing but not at m_receiving, since receiveTapped() also comes through here
    // for its last step.
    if (m_refreshing || !m_service || isDisposed()) {
        co_return;
    }
    QPointer<HcoinAssetViewModel> self(this);
    const quint64 account = m_account;
    m_refreshing = true;
    notifyListeners();
    auto loading = m_service->getHcoin(true);
    const Result<qint64> result = co_await std::move(loading);
    // The pointer is tested first, as the other two checks read members. If the load began as
    // account 3 and m_account is now 4, the flags belong to account 4 and stay untouched.
    if (!self || isDisposed() || account != m_account) {
        co_return;
    }
    m_refreshing = false;
    // A failure keeps the balance already shown.
    if (result.isSuccess()) {
        m_balance = result.data();
    }
    notifyListeners();
    if (result.isFailure() && !silentFailure && !result.message().isEmpty()) {
        Q_EMIT messageRequested(text::singleLine(result.message()), 0);
    }
}

QCoro::Task<> HcoinAssetViewModel::receiveTapped()
{
    if (!canAct() || !ensureReadyForAuthenticatedAction()) {
        co_return;
    }
    const QString puid = m_puid ? text::trimmed(*m_puid) : QString();
    if (puid.isEmpty()) {
        Q_EMIT messageRequested(incompleteAccount, 0);
        co_return;
    }
    if (!m_service) {
        co_return;
    }
    QPointer<HcoinAssetViewModel> self(this);
    const quint64 account = m_account;
    m_receiving = true;
    notifyListeners();
    auto listing = m_service->getReceivableHcoinList();
    const Result<QList<HcoinReceivableItem>> list = co_await std::move(listing);
    if (!self || isDisposed() || account != m_account) {
        co_return;
    }
    // A successful but empty list also ends here, with its own message, so the collecting call
    // below has at least one id.
    if (list.isFailure() || list.data().isEmpty()) {
        m_receiving = false;
        notifyListeners();
        if (list.isSuccess()) {
            Q_EMIT messageRequested(nothingToReceive, nothingToReceiveWidth);
        } else if (!list.message().isEmpty()) {
            Q_EMIT messageRequested(text::singleLine(list.message()), 0);
        }
        co_return;
    }
    QStringList ids;
    ids.reserve(list.data().size());
    for (const HcoinReceivableItem& item : list.data()) {
        ids.append(item.id);
    }
    auto receiving = m_service->receiveHcoin(ids, puid);
    const Result<QString> received = co_await std::move(receiving);
    if (!self || isDisposed() || account != m_account) {
        co_return;
    }
    m_receiving = false;
    notifyListeners();
    if (received.isFailure()) {
        if (!received.message().isEmpty()) {
            Q_EMIT messageRequested(text::singleLine(received.message()), 0);
        }
        co_return;
    }
    // This raises m_refreshing, which takes over from m_receiving in blocking the taps.
    auto refreshing = refreshBalance(true);
    co_await std::move(refreshing);
    if (!self || isDisposed() || account != m_account) {
        co_return;
    }
    // Reached even if the silent refresh failed, because the coins were collected before it.
    showReceiveSuccessHint();
}

void HcoinAssetViewModel::showReceiveSuccessHint()
{
    m_receiveStatus = receiveSucceeded;
    m_hintTimer->start();
    notifyListeners();
}
