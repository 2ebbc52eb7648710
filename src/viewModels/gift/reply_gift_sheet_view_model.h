#pragma once

#include "models/thread/single_reply_floor.h"
#include "models/thread/thread_gift.h"
#include "utils/change_notifier.h"
#include "utils/result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class AppContext;
class CurrentUserIdentityController;
class ThreadGiftService;

// The gift sheet of one reply: the forum's gift catalogue and the user's Hcoin ("H币")
// balance, loaded before the sheet opens, and giving a gift to the reply's author in the name
// of whoever is signed in when it is sent. One gift at a time: while one is under way (busy)
// further ones are ignored. After a gift that the forum did not refuse with a sentence the
// balance is loaded again. Outcomes come as statusRequested(), errors too: a gift that ends in
// an error says so as a failure instead of passing the error on. The rest comes through
// changed().
class ReplyGiftSheetViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    static inline const QString defaultSuccessText = QStringLiteral("投币成功");
    static inline const QString noBalanceText = QStringLiteral("--");

    // Reads the gift service and the signed-in user from the app context; loads nothing yet.
    ReplyGiftSheetViewModel(AppContext& context, QString tid, SingleReplyFloor reply,
                            QObject* parent = nullptr);

    // There is a gift service to ask; without one no sheet opens.
    bool isAvailable() const { return m_service != nullptr; }
    const QString& tid() const { return m_tid; }
    const SingleReplyFloor& reply() const { return m_reply; }
    const QList<ThreadGift>& gifts() const { return m_gifts; }
    // The balance, or "--" while it is not known.
    const QString& balanceText() const { return m_balanceText; }
    // Why the first balance did not load; shown once when the sheet opens.
    const QString& initialMessage() const { return m_initialMessage; }
    bool isBusy() const { return m_busy; }

    // The catalogue. None when it has gifts; otherwise the sentence to show instead of the
    // sheet (a failure, or an empty catalogue).
    QCoro::Task<std::optional<QString>> loadGifts();
    // The kept balance; a failure keeps "--" and its sentence becomes the initial message.
    QCoro::Task<> loadBalance();
    // Gives the gift unless one is under way, then loads the balance again. Never throws: an
    // error is logged and shown as a failure ("送礼失败，请稍后重试。", or the balance's failure
    // once the gift went through; a user-facing error's own sentence first).
    QCoro::Task<> giveGift(ThreadGift gift);

Q_SIGNALS:
    // The outcome of a gift, or of the balance load after it.
    void statusRequested(const QString& message, bool isError);

private:
    QCoro::Task<Result<QString>> send(ThreadGift gift);
    void setBusy(bool busy);

    ThreadGiftService* m_service;
    QPointer<CurrentUserIdentityController> m_identity;
    QString m_tid;
    SingleReplyFloor m_reply;
    QList<ThreadGift> m_gifts;
    QString m_balanceText = noBalanceText;
    QString m_initialMessage;
    bool m_busy = false;
};
