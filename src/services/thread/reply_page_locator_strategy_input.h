#pragma once

#include "models/thread/reply_page_locate_result.h"

#include <QString>

#include <functional>
#include <optional>

class ReplyPageLocatorCacheService;
class ReplyPageLocateTrace;
class ThreadDetailService;
struct ReplyPageLocatorCacheEntry;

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
