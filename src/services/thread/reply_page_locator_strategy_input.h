#pragma once

#include "models/thread/reply_page_locate_result.h"
#include "models/thread/reply_page_locator_cache_entry.h"
#include "utils/json.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class ReplyPageLocatorCacheService;
class ReplyPageLocateTrace;
class ThreadDetailService;

// What both locate strategies work from.
struct ReplyPageLocatorStrategyInput {
    ThreadDetailService& threadDetail;
    ReplyPageLocatorCacheService& cache;
    QString tid;
    QString pid;
    std::optional<qint64> targetNumber;
    // Normalised.
    int probeBudget = 1;
    int coarseProbeStride = 100;
    // As the forum's page hint service gave it.
    std::optional<int> officialHint;
    std::function<bool()> isCanceled;
    ReplyPageLocateTrace& trace;
};

// A result rebuilt from a remembered answer: its page, type and message, no probes spent.
ReplyPageLocateResult resultFromCacheEntry(const ReplyPageLocatorCacheEntry& entry,
                                           int probeBudget);

// The seed page moved towards a remembered answer of the same thread: below both first pids
// the smaller page, above both the larger, between them the nearer by pid.
int seedPageWithNearestEntry(int seedPage, qint64 seedFirstPid, int entryPage, qint64 entryPid,
                             qint64 targetNumber);

// The details a strategy's first step carries: targetPidNumber, officialHintRaw,
// normalizedBudget, coarseProbeStride and useCache.
Json strategyStartDetails(const ReplyPageLocatorStrategyInput& input);

// How a strategy answers: the result is recorded as the named step and handed back.
ReplyPageLocateResult answerWithStep(ReplyPageLocateTrace& trace, const QString& step,
                                     const ReplyPageLocateResult& result);

// The remembered answer of the same thread whose pid is nearest to the sought one.
struct NearestCacheEntry {
    std::optional<ReplyPageLocatorCacheEntry> entry;
    // The entry's pid as a number; none without an entry or for a pid that is not one.
    std::optional<qint64> pidNumber;

    // hasNearest, nearestResolvedPage and nearestTargetPid; a step adds its own keys after them.
    Json details() const;
};

QCoro::Task<NearestCacheEntry> findNearestCacheEntry(ReplyPageLocatorCacheService& cache,
                                                     QString pid, QString tid);
