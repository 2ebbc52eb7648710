/*
 * Holds the steps that the hint and the legacy strategy have in common, so that both choose seeds
 * and record their work in the same way. A strategy looks up the nearest remembered answer, may
 * shift its seed page with it, and hands its results back through the trace. Apart from the cache
 * lookup and the trace calls, these are plain functions without state.
 */
#include "services/thread/reply_page_locator_strategy_input.h"

#include "services/thread/reply_page_locate_trace.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "services/thread/reply_page_locator_page_tests.h"

#include <algorithm>
#include <cmath>

// The type was stored by name and is turned back into the enum here. The budget is the current
// call's, not that of the locate which first found the page.
ReplyPageLocateResult resultFromCacheEntry(const ReplyPageLocatorCacheEntry& entry, int probeBudget)
{
    ReplyPageLocateResult result;
    result.resolvedPage = entry.resolvedPage;
    result.resolutionType = replyPageResolutionTypeFromName(entry.resolutionType);
    result.message = entry.message;
    result.probesUsed = 0;
    result.probeBudget = probeBudget;
    return result;
}

// Example: the seed is page 10 with first pid 1000 and the entry is page 14 with pid 1400. Target
// 900 gives page 10, target 1500 gives page 14, and target 1300 gives page 14, being 100 away from
// the entry and 300 from the seed.
int seedPageWithNearestEntry(int seedPage, qint64 seedFirstPid, int entryPage, qint64 entryPid,
                             qint64 targetNumber)
{
    if (targetNumber < seedFirstPid && targetNumber < entryPid) {
        return std::min(seedPage, entryPage);
    }
    if (targetNumber > seedFirstPid && targetNumber > entryPid) {
        return std::max(seedPage, entryPage);
    }
    const qint64 low = std::min(seedFirstPid, entryPid);
    const qint64 high = std::max(seedFirstPid, entryPid);
    // Strict on both sides, so a target equal to one of the two pids falls through and keeps the
    // seed page.
    if (low < targetNumber && targetNumber < high) {
        // In doubles: distances between far pids must not overflow.
        const double toEntry = std::abs(double(entryPid) - double(targetNumber));
        const double toSeed = std::abs(double(seedFirstPid) - double(targetNumber));
        // A tie goes to the entry: with pids 1000 and 1400, target 1200 takes the entry's page.
        return toEntry <= toSeed ? entryPage : seedPage;
    }
    return seedPage;
}

Json strategyStartDetails(const ReplyPageLocatorStrategyInput& input)
{
    Json details = Json::object();
    details["targetPidNumber"] = locateDetail::number(input.targetNumber);
    details["officialHintRaw"] = locateDetail::number(input.officialHint);
    details["normalizedBudget"] = input.probeBudget;
    details["coarseProbeStride"] = input.coarseProbeStride;
    details["useCache"] = true;
    return details;
}

ReplyPageLocateResult answerWithStep(ReplyPageLocateTrace& trace, const QString& step,
                                     const ReplyPageLocateResult& result)
{
    trace.addResultStep(step, result);
    return result;
}

// Without an entry the keys are still written, with null values, so the step has the same shape in
// each trace.
Json NearestCacheEntry::details() const
{
    Json details = Json::object();
    details["hasNearest"] = entry.has_value();
    details["nearestResolvedPage"] = entry ? Json(entry->resolvedPage) : Json(nullptr);
    details["nearestTargetPid"] = entry ? locateDetail::text(entry->targetPid) : Json(nullptr);
    return details;
}

QCoro::Task<NearestCacheEntry> findNearestCacheEntry(ReplyPageLocatorCacheService& cache,
                                                     QString pid, QString tid)
{
    auto finding = cache.findNearestInThread(std::move(pid), std::move(tid));
    NearestCacheEntry nearest;
    nearest.entry = co_await std::move(finding);
    // Parsed apart from the entry, so an entry can be present while its number is not; test
    // pidNumber before comparing pids.
    nearest.pidNumber =
        nearest.entry ? replyLocate::parsePidNumber(nearest.entry->targetPid) : std::nullopt;
    co_return nearest;
}
