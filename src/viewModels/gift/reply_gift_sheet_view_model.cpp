/*
 * Loads the gift catalogue and the balance for the sheet, and sends a gift. The two loaders turn
 * an exception into a prepared failure result, so thrown and returned failures share one path.
 * giveGift() holds m_busy while send() checks the ids and calls the service, then reads the
 * balance again and reports through statusRequested(). A QPointer is tested after an await before
 * members are used, since the sheet's model may be destroyed meanwhile.
 */
#include "viewModels/gift/reply_gift_sheet_view_model.h"

#include "services/thread/thread_gift_service.h"
#include "utils/app_context.h"
#include "utils/text_rules.h"
#include "utils/user_facing_exception.h"
#include "viewModels/user/current_user_identity_controller.h"

#include <QDebug>

#include <exception>

namespace {

// The sentence for an error: a user-facing error's own, else the fallback.
QString failureText(const std::exception_ptr& error, const QString& fallback)
{
    // Rethrowing is how the type behind an exception_ptr is found. A user-facing error with a
    // blank message falls through to the fallback, as does any other type.
    try {
        std::rethrow_exception(error);
    } catch (const UserFacingException& exception) {
        if (!text::trimmed(exception.message()).isEmpty()) {
            return exception.message();
        }
    } catch (...) {
    }
    return fallback;
}

} // namespace

ReplyGiftSheetViewModel::ReplyGiftSheetViewModel(AppContext& context, QString tid,
                                                 SingleReplyFloor reply, QObject* parent)
    : ChangeNotifier(parent)
    , m_service(context.tryRead<ThreadGiftService>())
    , m_identity(context.tryRead<CurrentUserIdentityController>())
    , m_tid(std::move(tid))
    , m_reply(std::move(reply))
{}

QCoro::Task<std::optional<QString>> ReplyGiftSheetViewModel::loadGifts()
{
    if (!m_service) {
        co_return QString();
    }
    QPointer<ReplyGiftSheetViewModel> guard(this);
    ThreadGiftService* service = m_service;
    // Starts as a failure, so an exception that is only logged below still leaves a result with a
    // sentence to return.
    Result<QList<ThreadGift>> gifts =
        Result<QList<ThreadGift>>::failure(ThreadGiftService::giftsFailureText);
    try {
        gifts = co_await service->getThreadGifts();
    } catch (...) {
        qWarning().noquote() << "Failed to load the gifts:"
                             << describeException(std::current_exception());
    }
    if (gifts.isFailure()) {
        co_return gifts.message();
    }
    if (gifts.data().isEmpty()) {
        co_return ThreadGiftService::giftsEmptyText;
    }
    // Only the member update depends on the model being alive; the awaiting caller gets its result
    // either way.
    if (guard) {
        m_gifts = gifts.data();
        notifyListeners();
    }
    co_return std::nullopt;
}

QCoro::Task<> ReplyGiftSheetViewModel::loadBalance()
{
    if (!m_service) {
        co_return;
    }
    QPointer<ReplyGiftSheetViewModel> guard(this);
    ThreadGiftService* service = m_service;
    Result<qint64> balance = Result<qint64>::failure(ThreadGiftService::hcoinFailureText);
    try {
        balance = co_await service->getHcoin();
    } catch (...) {
        qWarning().noquote() << "Failed to load the balance:"
                             << describeException(std::current_exception());
    }
    if (!guard) {
        co_return;
    }
    // A failure leaves m_balanceText alone, and one with a blank sentence leaves the initial
    // message alone too.
    if (balance.isSuccess()) {
        m_balanceText = QString::number(balance.data());
    } else if (!text::trimmed(balance.message()).isEmpty()) {
        m_initialMessage = balance.message();
    }
    notifyListeners();
}

// Checks in order the signed-in user, the reply's author, then the service and the numeric ids;
// the first that fails decides the sentence, and the service is not called. A destroyed identity
// controller counts as nobody signed in.
QCoro::Task<Result<QString>> ReplyGiftSheetViewModel::send(ThreadGift gift)
{
    // Whoever is signed in when the gift goes.
    const QString puid =
        m_identity ? text::trimmed(m_identity->identity().puid.value_or(QString())) : QString();
    if (puid.isEmpty()) {
        co_return Result<QString>::failure(QStringLiteral("请先登录后再送礼"));
    }
    const QString author = text::trimmed(m_reply.meta.author.puid);
    if (author.isEmpty()) {
        co_return Result<QString>::failure(QStringLiteral("目标用户信息异常，暂时无法送礼"));
    }
    const QString pid = text::trimmed(m_reply.pid);
    if (!m_service || !text::isDigitsOnly(pid) || !text::isDigitsOnly(m_tid)) {
        co_return Result<QString>::failure(ThreadGiftService::giveGiftInvalidText);
    }
    co_return co_await m_service->giveGift(gift.giftId, puid, pid, author, m_tid);
}

QCoro::Task<> ReplyGiftSheetViewModel::giveGift(ThreadGift gift)
{
    if (m_busy || isDisposed()) {
        co_return;
    }
    // Raised before the first await, so a second call made while this one is suspended returns at
    // the check above.
    setBusy(true);
    QPointer<ReplyGiftSheetViewModel> guard(this);
    ThreadGiftService* service = m_service;
    // Whether the gift went through, for the sentence of an error after it.
    bool sent = false;
    try {
        const Result<QString> given = co_await send(gift);
        if (!guard) {
            co_return;
        }
        // Recorded before the balance is read, so an exception from there on is not reported as a
        // failed gift.
        sent = given.isSuccess();
        // A failure with a sentence ends here without reading the balance. One with a blank
        // sentence shows nothing and goes on to the balance, as its outcome was not stated.
        if (given.isFailure() && !text::trimmed(given.message()).isEmpty()) {
            Q_EMIT statusRequested(given.message(), true);
            setBusy(false);
            co_return;
        }
        if (given.isSuccess()) {
            const QString said = text::trimmed(given.data());
            Q_EMIT statusRequested(said.isEmpty() ? defaultSuccessText : said, false);
        }
        if (service) {
            const Result<qint64> balance = co_await service->getHcoin(true);
            if (!guard) {
                co_return;
            }
            // If this read fails, the earlier balance text stays on the sheet.
            if (balance.isSuccess()) {
                m_balanceText = QString::number(balance.data());
            } else if (!text::trimmed(balance.message()).isEmpty()) {
                Q_EMIT statusRequested(balance.message(), true);
            }
        }
        setBusy(false);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qWarning().noquote() << "Failed to give a gift:" << describeException(error);
        if (guard) {
            // With sent true the error came after the gift went through, so the fallback speaks of
            // the balance instead of the gift.
            const QString fallback =
                sent ? ThreadGiftService::hcoinFailureText : ThreadGiftService::giveGiftFailureText;
            Q_EMIT statusRequested(failureText(error, fallback), true);
            setBusy(false);
        }
    }
}

void ReplyGiftSheetViewModel::setBusy(bool busy)
{
    m_busy = busy;
    notifyListeners();
}
