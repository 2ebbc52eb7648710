#pragma once

#include "models/thread/reply_page_locate_result.h"
#include "models/thread/reply_page_locator_log_models.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppHttpClient;
class Clock;
class ReplyPageLocatorCacheService;
class ReplyPageLocatorLogSink;
class ThreadDetailService;

// Finds the page of a thread that holds a given reply: first the remembered answers, then the
// forum's page hint and the hint strategy, else the legacy strategy from page 1, within a
// small budget of page fetches (every fetch goes through the thread detail service, so its
// page cache answers pages it holds). Usable answers are remembered; every locate leaves a
// trace that goes to the jump log while the log switch is on.
//
// Never fails in ordinary use: every outcome is a result type. Ids that are not digits are
// refused before any request with std::invalid_argument; an unexpected error is traced,
// printed and passed on.
class ReplyPageLocatorService {
public:
    using JumpLogsEnabled = std::function<bool()>;
    using IsCanceled = std::function<bool()>;

    static constexpr int maxProbeBudget = 60;
    static constexpr int minCoarseProbeStride = 20;
    static constexpr int maxCoarseProbeStride = 300;
    static constexpr int defaultCacheMaxEntries = 1024;
    static inline const QString hintPath = QStringLiteral("/pcmapi/pc/bbs/v1/reply/getPostPageNum");

    ReplyPageLocatorService(ReplyPageLocatorCacheService& cache, AppHttpClient& client,
                            JumpLogsEnabled generateJumpLogs, ThreadDetailService& threadDetail);
    ReplyPageLocatorService(ReplyPageLocatorCacheService& cache, AppHttpClient& client,
                            JumpLogsEnabled generateJumpLogs, ThreadDetailService& threadDetail,
                            std::unique_ptr<ReplyPageLocatorLogSink> logSink, const Clock& clock);
    virtual ~ReplyPageLocatorService();

    ReplyPageLocatorService(const ReplyPageLocatorService&) = delete;
    ReplyPageLocatorService& operator=(const ReplyPageLocatorService&) = delete;

    // The cancellation test is polled before the locate, at every probe, after every fetch and
    // after every candidate probe; once it answers true the locate ends as canceled.
    virtual QCoro::Task<ReplyPageLocateResult> locateReplyPage(QString tid, QString pid,
                                                               int probeBudget, int cacheMaxEntries,
                                                               int coarseProbeStride,
                                                               IsCanceled isCanceled = {});

    ReplyPageLocatorLogSink& logSink() { return *m_logSink; }

    static int normalizeProbeBudget(int budget);
    static int normalizeCacheMaxEntries(int maxEntries);
    static int normalizeCoarseProbeStride(int stride);

protected:
    QCoro::Task<std::optional<int>> fetchOfficialHintPage(QString pid, QString tid);
    QCoro::Task<> persistTraceRecord(ReplyPageLocatorLogRecord record);

    ReplyPageLocatorCacheService& m_cache;
    AppHttpClient& m_client;
    JumpLogsEnabled m_generateJumpLogs;
    ThreadDetailService& m_threadDetail;
    std::unique_ptr<ReplyPageLocatorLogSink> m_logSink;
    const Clock& m_clock;
};
