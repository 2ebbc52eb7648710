/*
 * Searches for the page of a reply by walking from a seed page, one page at a time. One walk
 * judges a page by its whole pid range and may turn round; the other compares first pids and keeps
 * the direction the seed gave it. Both get new pages through the probe, pass a terminal result
 * straight back and return nothing when they cannot decide. A separate helper fetches nothing and
 * only lists the page numbers to try, in order.
 */
#include "services/thread/reply_page_locator_scans.h"

#include "services/thread/reply_page_locate_trace.h"
#include "services/thread/reply_page_locator_page_tests.h"

#include <algorithm>
#include <unordered_set>

namespace replyLocate {

namespace {

// The next visited page after `from` in the walk's direction, else the page past the edge.
int nextVisitedPage(const VisitedPages& visited, int from, int step, int pageCount)
{
    // With pages 2, 5 and 9 visited and 10 pages in all, going up from 5 gives 9, and from 9 gives
    // 11, which the caller sees as out of range.
    if (step > 0) {
        const auto it = visited.upper_bound(from);
        return it != visited.end() && it->first <= pageCount ? it->first : pageCount + 1;
    }
    // lower_bound finds the first page at or above `from`, so the one before it is strictly below:
    // with 2, 5 and 9 visited, 5 leads to 2, and 2 leads to 0.
    auto it = visited.lower_bound(from);
    if (it == visited.begin()) {
        return 0;
    }
    --it;
    return it->first >= 1 ? it->first : 0;
}

// One page of a walk: the step "<walk>_iteration" with the details, then the probe, whose
// terminal result is recorded as "<walk>_probe_terminal".
QCoro::Task<ProbeOutcome> probeWalkPage(const ProbeFunction& probe, int page, QString walk,
                                        Json details, ReplyPageLocateTrace& trace)
{
    // Added before the probe, so the trace shows the page even when the probe is cancelled or
    // fails.
    trace.addStep(walk + QStringLiteral("_iteration"), std::move(details));
    auto probing =
        probeRecordingTerminal(probe, page, walk + QStringLiteral("_probe_terminal"), trace);
    co_return co_await std::move(probing);
}

} // namespace

// Moves one page up or down according to where the target lies against the page's pid range, until
// a page answers, a page is missing, the walk leaves the thread or it returns to a page it has
// seen.
QCoro::Task<std::optional<ReplyPageLocateResult>>
scanDirectionalByPageRange(ProbeAccounting accounting, ProbeFunction probe, int seedPage,
                           QString targetPid, qint64 targetNumber, int pageCount,
                           ReplyPageLocateTrace& trace)
{
    // std::clamp needs its lower limit not to exceed the upper one, so the count must be at least
    // 1.
    pageCount = std::max(1, pageCount);
    int current = std::clamp(seedPage, 1, pageCount);
    int direction = 0;
    std::unordered_set<int> scanned;
    while (true) {
        // Ends a walk that would swing for ever. If page 4 lies wholly below the target and page 5
        // wholly above it, the walk goes 4, 5 and back to 4, and stops here without an answer.
        if (!scanned.insert(current).second) {
            co_return std::nullopt;
        }
        auto probing = probeWalkPage(probe, current, QStringLiteral("scan_by_page_range"),
                                     Json{{"currentPage", current},
                                          {"targetPidNumber", targetNumber},
                                          {"direction", direction}},
                                     trace);
        const ProbeOutcome outcome = co_await std::move(probing);
        if (outcome.result) {
            co_return outcome.result;
        }
        // Budget spent or fetch failed: this walk gives up instead of skipping the page.
        if (!outcome.page) {
            co_return std::nullopt;
        }
        const ThreadDetail& page = *outcome.page;
        const PageTargetRelation relation = classifyPageRange(page, targetNumber);
        {
            Json details = Json::object();
            details["relation"] = locateDetail::text(relationName(relation));
            details["currentPage"] = current;
            trace.addStep(QStringLiteral("scan_by_page_range_relation"),
                          locateDetail::withSummary(std::move(details), page));
        }
        switch (relation) {
        // The range holds the target, so no other page is tried: an exact or bracket match
        // answers, otherwise page 1.
        case PageTargetRelation::within:
            co_return evaluateCandidatePage(page, accounting, targetPid, targetNumber)
                .value_or(accounting.fallbackPage1());
        case PageTargetRelation::after:
            if (page.page >= pageCount) {
                co_return accounting.tailLastPage(page.page);
            }
            direction = 1;
            break;
        case PageTargetRelation::before:
            if (page.page < 2) {
                co_return accounting.errorOutOfLowBound();
            }
            direction = -1;
            break;
        case PageTargetRelation::unknown:
            // A page without a usable range says nothing about direction. At the seed that ends
            // the walk; later the walk keeps going the way it was heading, for instance from 3
            // over an unknown 4 to 5.
            if (direction == 0) {
                co_return std::nullopt;
            }
            break;
        }
        const int next = current + direction;
        // Reached, for instance, when the last page is unknown while walking up.
        if (next < 1 || next > pageCount) {
            Json details = Json::object();
            details["currentPage"] = current;
            details["nextPage"] = next;
            details["totalPages"] = pageCount;
            trace.addStep(QStringLiteral("scan_by_page_range_next_page_out_of_bounds"),
                          std::move(details));
            co_return std::nullopt;
        }
        current = next;
    }
}

// Looks for two compared pages whose first pids enclose the target, then tests the page that
// should hold it. `visited` must stay alive during the walk and receive the pages the probe
// fetches, because they are looked up there again.
QCoro::Task<std::optional<ReplyPageLocateResult>>
scanDirectionalByFirstPid(ProbeAccounting accounting, ProbeFunction probe,
                          std::optional<qint64> seedFirstPid, int seedPage, QString targetPid,
                          std::optional<qint64> targetNumber, int pageCount,
                          ReplyPageLocateTrace& trace, const VisitedPages& visited)
{
    if (!targetNumber) {
        Json details = Json::object();
        details["reason"] = "target_pid_not_numeric";
        trace.addStep(QStringLiteral("scan_by_first_pid_skipped"), std::move(details));
        co_return std::nullopt;
    }
    const qint64 target = *targetNumber;
    PagePtr seed;
    // A visited seed is taken directly, without a probe or a cancellation test.
    if (const auto it = visited.find(seedPage); it != visited.end()) {
        seed = it->second;
    } else {
        auto probing = probeRecordingTerminal(
            probe, seedPage, QStringLiteral("scan_by_first_pid_seed_terminal"), trace);
        const ProbeOutcome outcome = co_await std::move(probing);
        if (outcome.result) {
            co_return outcome.result;
        }
        seed = outcome.page;
    }
    if (!seed) {
        Json details = Json::object();
        details["seedPage"] = seedPage;
        trace.addStep(QStringLiteral("scan_by_first_pid_seed_missing"), std::move(details));
        co_return std::nullopt;
    }
    // A first pid given by the caller takes precedence over the one on the page, but the seed page
    // must be available either way.
    const std::optional<qint64> seedFirst = seedFirstPid ? seedFirstPid : firstPidNumber(*seed);
    {
        Json details = Json::object();
        details["seedPage"] = seedPage;
        details["resolvedSeedFirstPid"] = locateDetail::number(seedFirst);
        details["targetPidNumber"] = target;
        details["totalPages"] = pageCount;
        trace.addStep(QStringLiteral("scan_by_first_pid_seed"), std::move(details));
    }
    if (!seedFirst) {
        co_return std::nullopt;
    }
    if (*seedFirst == target) {
        co_return accounting.exact(seedPage);
    }

    // Fixed for the whole walk: a seed starting at 500 goes up for target 730 and down for target
    // 320.
    const int step = *seedFirst < target ? 1 : -1;
    int lastGivenPage = seedPage;
    int previousPage = seedPage;
    qint64 previousFirst = *seedFirst;
    int current = seedPage + step;
    while (true) {
        // No further first pid can enclose the target, so the last page received is tested itself.
        // For example, if the last page, 8, starts at 800 and the target is 830, the walk reaches
        // 9 and tests page 8.
        if (current < 1 || current > pageCount) {
            const auto it = visited.find(lastGivenPage);
            if (it == visited.end()) {
                co_return std::nullopt;
            }
            co_return evaluatePage(*it->second, accounting,
                                   QStringLiteral("scan_by_first_pid_edge"), targetPid, target,
                                   trace);
        }
        auto probing = probeWalkPage(
            probe, current, QStringLiteral("scan_by_first_pid"),
            Json{{"page", current}, {"step", step}, {"targetPidNumber", target}}, trace);
        const ProbeOutcome outcome = co_await std::move(probing);
        if (outcome.result) {
            co_return outcome.result;
        }
        if (!outcome.page) {
            Json details = Json::object();
            details["page"] = current;
            trace.addStep(QStringLiteral("scan_by_first_pid_current_missing"), std::move(details));
            // Without budget only visited pages can still answer: go straight to the next one.
            current = accounting.exhausted() ? nextVisitedPage(visited, current, step, pageCount)
                                             : current + step;
            continue;
        }
        // Moves even when the page has no numeric first pid, whereas previousPage and
        // previousFirst move only with one.
        lastGivenPage = current;
        const std::optional<qint64> currentFirst = firstPidNumber(*outcome.page);
        if (!currentFirst) {
            current += step;
            continue;
        }
        {
            Json details = Json::object();
            details["page"] = current;
            details["previousFirstPid"] = previousFirst;
            details["currentFirstPid"] = *currentFirst;
            details["targetPidNumber"] = target;
            trace.addStep(QStringLiteral("scan_by_first_pid_compare"), std::move(details));
        }
        if (*currentFirst == target) {
            co_return accounting.exact(current);
        }
        // A reply belongs to the page with the nearest first pid below it. With page 5 starting at
        // 500, page 6 at 600 and target 550, walking up discovers this at page 6 and picks page 5;
        // walking down discovers it at page 5 and picks that page.
        std::optional<int> finePage;
        if (step > 0 && previousFirst < target && target < *currentFirst) {
            finePage = previousPage;
        } else if (step < 0 && *currentFirst < target && target < previousFirst) {
            finePage = current;
        }
        // First pids only choose the page; its replies still have to confirm it, and without a
        // confirmed result the answer is page 1.
        if (finePage) {
            std::optional<ReplyPageLocateResult> result;
            if (const auto it = visited.find(*finePage); it != visited.end()) {
                result = evaluatePage(*it->second, accounting,
                                      QStringLiteral("scan_by_first_pid_fine_scan"), targetPid,
                                      target, trace);
            }
            co_return result.value_or(accounting.fallbackPage1());
        }
        previousPage = current;
        previousFirst = *currentFirst;
        current += step;
    }
}

// Lists unvisited pages, at most maxCandidates: away from the seed on the target's side when both
// pids are known and differ, otherwise the seed and then outwards on both sides.
QList<int> buildDirectionalCandidates(std::optional<qint64> seedFirstPid, int seedPage,
                                      std::optional<qint64> targetNumber, int pageCount,
                                      const QSet<int>& visitedPageNumbers, int maxCandidates)
{
    QList<int> pages;
    // Returns false once the list is full; a page that is skipped does not use up a place.
    const auto take = [&](int page) {
        if (page >= 1 && page <= pageCount && !visitedPageNumbers.contains(page)) {
            pages.append(page);
        }
        return pages.size() < maxCandidates;
    };
    // Needed first: take appends before it checks the limit, and the clamp below needs at least
    // one page.
    if (maxCandidates <= 0 || pageCount < 1) {
        return pages;
    }
    // The seed itself is left out. From seed 4 of 10 with page 5 visited and a limit of 3, the
    // list is 6, 7, 8.
    if (seedFirstPid && targetNumber && *seedFirstPid < *targetNumber) {
        for (int page = std::max(1, seedPage + 1); page <= pageCount; ++page) {
            if (!take(page)) {
                break;
            }
        }
        return pages;
    }
    if (seedFirstPid && targetNumber && *targetNumber < *seedFirstPid) {
        for (int page = std::min(pageCount, seedPage - 1); page >= 1; --page) {
            if (!take(page)) {
                break;
            }
        }
        return pages;
    }
    // Nearest pages first, the lower one before the higher: seed 3 of 7 with a limit of 5 and none
    // visited gives 3, 2, 4, 1, 5.
    const int seed = std::clamp(seedPage, 1, pageCount);
    if (!take(seed)) {
        return pages;
    }
    // Distance to the farther end, so the longer side is covered; for seed 3 of 7 it is 4, and
    // take drops the numbers below 1.
    const int reach = std::max(seed - 1, pageCount - seed);
    for (int distance = 1; distance <= reach; ++distance) {
        if (!take(seed - distance) || !take(seed + distance)) {
            break;
        }
    }
    return pages;
}

} // namespace replyLocate
