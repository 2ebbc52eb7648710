/*
 * Finds a reply's page by starting from the official page hint and narrowing outward from it. The
 * hinted page is probed and tested first, then page 1, and the target's position relative to the
 * hinted page decides which two pages to interpolate between. The interpolated page and the
 * nearest cached entry then refine a seed for a directional scan. Probes go through one session,
 * whose accounting is shared by the tests and the scan. An unusable hint yields no result, so the
 * caller can tell it from the page 1 fallback given when the later search fails.
 */
#include "services/thread/reply_page_locator_hint_strategy.h"

#include "services/thread/reply_page_locate_trace.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "services/thread/reply_page_locator_coarse_sampling.h"
#include "services/thread/reply_page_locator_interpolation.h"
#include "services/thread/reply_page_locator_page_tests.h"
#include "services/thread/reply_page_locator_probe_session.h"
#include "services/thread/reply_page_locator_scans.h"

#include <algorithm>

using namespace replyLocate;

ReplyPageLocatorHintStrategy::ReplyPageLocatorHintStrategy(ReplyPageLocatorStrategyInput input)
    : m_in(std::move(input))
{}

// The coroutine works on m_in through this object, so the strategy must stay alive until the task
// completes. Each stage either returns an answer or hands a better seed to the next one.
QCoro::Task<std::optional<ReplyPageLocateResult>> ReplyPageLocatorHintStrategy::locate()
{
    ReplyPageLocateTrace& trace = m_in.trace;
    // Everything below compares pids as numbers and probes the hint directly, so both must be
    // present and the hint at least 1.
    if (!m_in.targetNumber || !m_in.officialHint || *m_in.officialHint < 1) {
        trace.addStep(QStringLiteral("hint_range_skipped"),
                      Json{{"reason", "missing_target_or_invalid_hint"}});
        co_return std::nullopt;
    }
    const qint64 target = *m_in.targetNumber;
    const int hint = *m_in.officialHint;
    trace.addStep(QStringLiteral("hint_range_start"), strategyStartDetails(m_in));

    ReplyPageLocatorProbeSession session(m_in);
    const ProbeAccounting accounting = session.accounting();
    const QString stage = QStringLiteral("hint_probe");
    // Both functions use the same session and stage and differ only in the last argument, which
    // decides whether the fetch is counted. They capture the session by reference and so must not
    // be used after locate() ends.
    const ProbeFunction counted = [&session, stage](int page) {
        return session.fetchPage(page, stage, true);
    };
    const ProbeFunction free = [&session, stage](int page) {
        return session.fetchPage(page, stage, false);
    };
    // Records the named step together with the result, so each exit can be told apart in the
    // trace.
    const auto answer = [&trace](const QString& step, const ReplyPageLocateResult& result) {
        return std::optional<ReplyPageLocateResult>(answerWithStep(trace, step, result));
    };

    const ProbeOutcome hinted = co_await counted(hint);
    if (hinted.result) {
        co_return answer(QStringLiteral("hint_official_probe_terminal"), *hinted.result);
    }
    if (!hinted.page) {
        trace.addStep(QStringLiteral("hint_official_probe_no_detail"));
        co_return std::nullopt;
    }
    const PagePtr hintPage = hinted.page;
    const int pageCount = pageCountOf(*hintPage);
    // The page count is known only from a fetched page, so the hint's upper limit can be checked
    // no earlier than this. Since the hint is at least 1, passing this test also proves that
    // pageCount is at least 1, which the clamp further down needs.
    if (hint > pageCount) {
        Json details = Json::object();
        details["officialHintRaw"] = hint;
        details["totalPages"] = pageCount;
        trace.addStep(QStringLiteral("hint_official_invalid_for_total_pages"), std::move(details));
        co_return std::nullopt;
    }
    if (auto result = resolveCandidatePageResult(
            *hintPage, accounting, QStringLiteral("hint_official"), m_in.pid, target, trace)) {
        co_return answer(QStringLiteral("hint_official_candidate_terminal"), *result);
    }

    // The body runs once; the loop exists so that a missing page 1 can break out to the fallback
    // at the end.
    do {
        const ProbeOutcome first = co_await counted(1);
        if (first.result) {
            co_return answer(QStringLiteral("hint_first_page_terminal"), *first.result);
        }
        if (!first.page) {
            trace.addStep(QStringLiteral("hint_first_page_missing"));
            break;
        }
        const PagePtr firstPage = first.page;
        if (auto result = resolveLowBoundResult(*firstPage, accounting, target, trace)) {
            co_return answer(QStringLiteral("hint_low_bound_terminal"), *result);
        }

        // The hinted page stays the seed unless the interpolated page is fetched successfully
        // later on.
        PagePtr seed = hintPage;
        // A relation of within means the target falls in the hinted page's pid range although the
        // candidate test above did not settle it. No interpolation is done then, and the scan
        // starts around that page.
        const PageTargetRelation relation = classifyPageRange(*hintPage, target);
        {
            Json details = Json::object();
            details["relation"] = locateDetail::text(relationName(relation));
            details = locateDetail::withSummary(std::move(details), *hintPage);
            details["targetPidNumber"] = target;
            trace.addStep(QStringLiteral("hint_official_range_relation"), std::move(details));
        }
        std::optional<int> interpolated;
        if (relation == PageTargetRelation::before) {
            // Page 1 and the hint's page bracket the reply: it is on page 1 or between them,
            // so neither the last page nor samples across the thread can narrow it further.
            if (auto result = resolveCandidatePageResult(*firstPage, accounting,
                                                         QStringLiteral("hint_first_page"),
                                                         m_in.pid, target, trace)) {
                co_return answer(QStringLiteral("hint_first_page_candidate_terminal"), *result);
            }
            interpolated =
                computeInterpolatedPage(*firstPage, QStringLiteral("hint_bracket_interpolation"),
                                        target, pageCount, trace, *hintPage);
        } else {
            // Page 1 stands in as the upper page of a one-page thread. In longer threads the probe
            // of the last page replaces it, and leaves it null if that page has no detail.
            PagePtr upperPage = firstPage;
            if (pageCount >= 2) {
                const ProbeOutcome last = co_await counted(pageCount);
                if (last.result) {
                    co_return answer(QStringLiteral("hint_last_page_terminal"), *last.result);
                }
                upperPage = last.page;
                if (upperPage) {
                    if (auto result = resolveCandidatePageResult(*upperPage, accounting,
                                                                 QStringLiteral("hint_last_page"),
                                                                 m_in.pid, target, trace)) {
                        co_return answer(QStringLiteral("hint_last_page_candidate_terminal"),
                                         *result);
                    }
                    if (auto result =
                            resolveTailLastPageResult(*upperPage, accounting, target, trace)) {
                        co_return answer(QStringLiteral("hint_tail_terminal"), *result);
                    }
                }
            }
            // The last page must lie beyond the hinted one to form a bracket. With 95 pages and a
            // hint of 40, pages 40 and 95 are used; with a hint of 95 there is nothing above it
            // and the sampling branch runs instead.
            if (relation == PageTargetRelation::after && upperPage &&
                upperPage->page > hintPage->page) {
                // The hint's page and the last page bracket the reply.
                interpolated =
                    computeInterpolatedPage(*hintPage, QStringLiteral("hint_bracket_interpolation"),
                                            target, pageCount, trace, *upperPage);
            } else if (relation != PageTargetRelation::within) {
                // Samples use the uncounted probe. Page 1 replaces a null upper page because the
                // callee dereferences both fallbacks.
                auto interpolating = interpolateInCoarseBracket(
                    QStringLiteral("hint"), m_in.coarseProbeStride, free, target, pageCount,
                    firstPage, upperPage ? upperPage : firstPage, trace);
                const CoarseInterpolation coarse = co_await std::move(interpolating);
                // Returned without answer(), since interpolateInCoarseBracket has already recorded
                // the terminal step.
                if (coarse.result) {
                    co_return coarse.result;
                }
                interpolated = coarse.page;
            }
        }
        if (relation != PageTargetRelation::within) {
            {
                Json details = Json::object();
                details["interpolatedPage"] = locateDetail::number(interpolated);
                details["officialCurrentPage"] = hintPage->page;
                trace.addStep(QStringLiteral("hint_interpolation_page"), std::move(details));
            }
            // An interpolation that lands on the hinted page adds nothing, as that page has
            // already been probed and tested.
            if (interpolated && *interpolated != hintPage->page) {
                const ProbeOutcome probed = co_await counted(*interpolated);
                if (probed.result) {
                    co_return answer(QStringLiteral("hint_interpolation_probe_terminal"),
                                     *probed.result);
                }
                if (probed.page) {
                    if (auto result = resolveCandidatePageResult(
                            *probed.page, accounting,
                            QStringLiteral("hint_interpolation_candidate"), m_in.pid, target,
                            trace)) {
                        co_return answer(QStringLiteral("hint_interpolation_candidate_terminal"),
                                         *result);
                    }
                    seed = probed.page;
                }
            }
        }

        int seedPage = seed->page;
        const std::optional<qint64> seedFirst = firstPidNumber(*seed);
        {
            Json details = Json::object();
            details["seedPage"] = seedPage;
            details["currentHintFirstPid"] = locateDetail::number(seedFirst);
            details["targetPidNumber"] = target;
            trace.addStep(QStringLiteral("hint_seed_base"), std::move(details));
        }
        // The lookup comes before both exact matches, so its trace step is present whichever of
        // them answers.
        auto finding = findNearestCacheEntry(m_in.cache, m_in.pid, m_in.tid);
        const NearestCacheEntry found = co_await std::move(finding);
        const std::optional<ReplyPageLocatorCacheEntry>& nearest = found.entry;
        const std::optional<qint64> cacheNumber = found.pidNumber;
        {
            Json details = found.details();
            details["nearestPidNumber"] = locateDetail::number(cacheNumber);
            trace.addStep(QStringLiteral("hint_cache_nearest_result"), std::move(details));
        }
        // An empty seedFirst compares unequal to the target, so a seed without a numeric first pid
        // simply falls through.
        if (seedFirst == target) {
            co_return answer(QStringLiteral("hint_seed_exact_from_first_pid"),
                             accounting.exact(seedPage));
        }
        // The cached entry is for the sought pid itself, so its stored page answers without
        // another probe.
        if (nearest && cacheNumber == target) {
            co_return answer(QStringLiteral("hint_seed_exact_from_cache_pid"),
                             resultFromCacheEntry(*nearest, m_in.probeBudget));
        }
        // With two known points, the seed's and the entry's, the start page is worked out from
        // both. Without a numeric first pid on the seed, the entry's page replaces it outright.
        if (nearest && cacheNumber) {
            seedPage = seedFirst
                           ? seedPageWithNearestEntry(seedPage, *seedFirst, nearest->resolvedPage,
                                                      *cacheNumber, target)
                           : nearest->resolvedPage;
        }
        // A cached page can lie outside the current page count: an entry for page 1200 in a thread
        // of 950 pages becomes 950.
        seedPage = std::clamp(seedPage, 1, pageCount);
        {
            Json details = Json::object();
            details["seedPage"] = seedPage;
            details["totalPages"] = pageCount;
            trace.addStep(QStringLiteral("hint_seed_page_final"), std::move(details));
        }
        // The scan uses the counted probe. If it yields no result, control leaves the block and
        // ends in the fallback.
        auto scanning = scanDirectionalByPageRange(accounting, counted, seedPage, m_in.pid, target,
                                                   pageCount, trace);
        if (auto result = co_await std::move(scanning)) {
            co_return answer(QStringLiteral("hint_directional_terminal"), *result);
        }
    } while (false);

    // Reached when page 1 had no detail or when the scan found nothing. Unlike the early exits at
    // the top, this path does return a result.
    trace.addStep(QStringLiteral("hint_fallback_page1"), session.budgetDetails());
    session.recordBudgetExhausted(QStringLiteral("hint_budget_exhausted_counter_incremented"));
    co_return session.fallbackPage1Result();
}
