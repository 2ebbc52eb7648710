#include "services/thread/reply_page_locator_strategy_input.h"

#include "models/thread/reply_page_locator_cache_entry.h"

#include <algorithm>
#include <cmath>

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
    if (low < targetNumber && targetNumber < high) {
        // In doubles: distances between far pids must not overflow.
        const double toEntry = std::abs(double(entryPid) - double(targetNumber));
        const double toSeed = std::abs(double(seedFirstPid) - double(targetNumber));
        return toEntry <= toSeed ? entryPage : seedPage;
    }
    return seedPage;
}
