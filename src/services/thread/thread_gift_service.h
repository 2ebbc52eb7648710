#pragma once

#include "models/thread/hcoin_receivable_item.h"
#include "models/thread/thread_gift.h"
#include "models/thread/thread_gift_detail_page.h"
#include "utils/result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class AppHttpClient;

// Gifts paid in Hcoin ("H币") and the user's coins: the gift catalogue, the balance, giving a
// gift, the gifts a reply received, and the coins waiting to be collected. The catalogue and the
// balance are kept in memory; concurrent loads of either share one request. Ordinary failures
// come back as results.
class ThreadGiftService {
public:
    static inline const QString giftsPath = QStringLiteral("bbsallapi/hcoin/v1/getThreadGifts");
    static inline const QString hcoinPath = QStringLiteral("bbsallapi/hcoin/v1/getHcoin");
    static inline const QString giveGiftPath = QStringLiteral("bbsallapi/gift/v1/giveGift");
    static inline const QString giftDetailPath =
        QStringLiteral("bbsallapi/gift/v1/getThreadGiftDetailList");
    static inline const QString receivablePath =
        QStringLiteral("bbsallapi/hcoin/v1/getToReceiveList");
    static inline const QString receivePath = QStringLiteral("bbsallapi/hcoin/v1/receive");

    static inline const QString giftsFailureText = QStringLiteral("礼物列表加载失败，请稍后重试。");
    static inline const QString giftsEmptyText = QStringLiteral("礼物列表暂时为空。");
    static inline const QString hcoinFailureText = QStringLiteral("当前币数加载失败，请稍后重试。");
    static inline const QString giveGiftInvalidText =
        QStringLiteral("礼物信息无效，请刷新后重试。");
    static inline const QString giveGiftFailureText = QStringLiteral("送礼失败，请稍后重试。");
    static inline const QString giveGiftSuccessText = QStringLiteral("投币成功");
    static inline const QString giftDetailInvalidText =
        QStringLiteral("参数异常，暂时无法加载收到的礼物。");
    static inline const QString giftDetailFailureText =
        QStringLiteral("收到礼物列表加载失败，请稍后重试。");
    static inline const QString receivableFailureText =
        QStringLiteral("可领取H币加载失败，请稍后重试。");
    static inline const QString receiveInvalidText = QStringLiteral("参数异常，暂时无法领取H币。");
    static inline const QString receiveFailureText = QStringLiteral("领取H币失败，请稍后重试。");
    static inline const QString receiveSuccessText = QStringLiteral("获取成功");

    explicit ThreadGiftService(AppHttpClient& client);
    ~ThreadGiftService();

    // Loaded once per run after the first success; a failed load is asked again next time.
    QCoro::Task<Result<QList<ThreadGift>>> getThreadGifts();
    // The kept balance unless forced; a forced load replaces the one in flight.
    QCoro::Task<Result<qint64>> getHcoin(bool forceRefresh = false);
    // givePuid is the signed-in user's puid, receivePuid that of the reply's author.
    QCoro::Task<Result<QString>> giveGift(QString giftId, QString givePuid, QString pid,
                                          QString receivePuid, QString tid);
    // Pages below 1 ask for page 1.
    QCoro::Task<Result<ThreadGiftDetailPage>> getThreadGiftDetailList(int page, QString pid,
                                                                      QString tid);
    QCoro::Task<Result<QList<HcoinReceivableItem>>> getReceivableHcoinList();
    // puid is the signed-in user's.
    QCoro::Task<Result<QString>> receiveHcoin(QStringList ids, QString puid);

private:
    struct Memory;

    static QCoro::Task<Result<QList<ThreadGift>>>
    fetchThreadGifts(std::shared_ptr<Memory> memory, AppHttpClient& client, quint64 loadId);
    static QCoro::Task<Result<qint64>> fetchHcoin(std::shared_ptr<Memory> memory,
                                                  AppHttpClient& client, quint64 generation);

    AppHttpClient& m_client;
    // Held by the loads in flight too, so that they never touch a destroyed service.
    std::shared_ptr<Memory> m_memory;
};
