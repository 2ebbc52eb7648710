/*
 * Searches a thread for the page of a pid by spending probes in order of likely gain, each stage
 * starting only when the one before gave no answer. One probe session is shared by the stages: it
 * holds the visited pages, the probe count and the budget, so a page fetched early can serve later
 * as a bound or seed. Page 1 has to come first because its reply count gives the page count that
 * limits every later page number. The stages after the fixed pages settle on a seed page, from
 * which the scan and the candidate list work outwards.
 */
#include "services/thread/reply_page_locator_legacy_strategy.h"

#include "services/thread/reply_page_locate_trace.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "services/thread/reply_page_locator_coarse_sampling.h"
#include "services/thread/reply_page_locator_page_tests.h"
#include "services/thread/reply_page_locator_probe_session.h"
#include "services/thread/reply_page_locator_scans.h"

#include <QSet>

#include <algorithm>

using namespace replyLocate;

namespace {

// The legacy probe: a fetch, then, unless told otherwise, the page test, whose answer ends the
// search.
QCoro::Task<ProbeOutcome> probePage(ReplyPageLocatorProbeSession& session,
                                    ReplyPageLocateTrace& trace, QString pid,
                                    std::optional<qint64> target, int page, bool evaluate,
                                    bool countAgainstBudget)
{
    // The fetch can already carry a result of its own, which then takes precedence over the page
    // test below.
    auto fetching = session.fetchPage(page, QStringLiteral("legacy_probe"), countAgainstBudget);
    ProbeOutcome outcome = co_await std::move(fetching);
    if (outcome.result || !evaluate || !outcome.page) {
        co_return outcome;
    }
    const QString stage = outcome.reused ? QStringLiteral("legacy_probe_reuse")
                                         : QStringLiteral("legacy_probe_evaluate");
    // The verdict is stored in the outcome, so callers check one field whether the search was
    // ended by the fetch or by the page's content.
    if (auto result =
            evaluatePage(*outcome.page, session.accounting(), stage, pid, target, trace)) {
        trace.addResultStep(outcome.reused ? QStringLiteral("legacy_probe_reuse_terminal")
                                           : QStringLiteral("legacy_probe_terminal"),
                            *result);
        outcome.result = result;
    }
    co_return outcome;
}

} // namespace

ReplyPageLocatorLegacyStrategy::ReplyPageLocatorLegacyStrategy(ReplyPageLocatorStrategyInput input)
    : m_in(std::move(input))
{}

QCoro::Task<ReplyPageLocateResult> ReplyPageLocatorLegacyStrategy::locate()
{
    ReplyPageLocateTrace& trace = m_in.trace;
    const std::optional<qint64> target = m_in.targetNumber;
    trace.addStep(QStringLiteral("legacy_start"), strategyStartDetails(m_in));
    ReplyPageLocatorProbeSession session(m_in);
    const ProbeAccounting accounting = session.accounting();
    const QString pid = m_in.pid;
    // Session and trace are captured by reference and live in this coroutine's frame, so the
    // probes have to be awaited before locate() returns. The pid goes to probePage by value, which
    // gives that coroutine its own copy.
    const auto probe = [&session, &trace, pid, target](int page, bool evaluate = true,
                                                       bool counted = true) {
        return probePage(session, trace, pid, target, page, evaluate, counted);
    };
    const auto answer = [&trace](const QString& step, const ReplyPageLocateResult& result) {
        return answerWithStep(trace, step, result);
    };

    const ProbeOutcome first = co_await probe(1);
    if (first.result) {
        co_return answer(QStringLiteral("legacy_first_page_terminal"), *first.result);
    }
    // Without page 1 there is no page count, so no later stage can run and the page 1 fallback is
    // the answer.
    if (!first.page) {
        if (session.budgetExhausted()) {
            session.recordBudgetExhausted();
        }
        Json details = Json::object();
        details["budgetExhausted"] = session.budgetExhausted();
        details["probesUsed"] = session.probesUsed();
        trace.addStep(QStringLiteral("legacy_first_page_missing_fallback"), std::move(details));
        co_return session.fallbackPage1Result();
    }
    const PagePtr firstPage = first.page;
    const int pageCount = pageCountOf(*firstPage);
    // A hint outside 1..pageCount is dropped rather than clamped: hint 12 in a thread of 10 pages
    // counts as no hint. The raw value is still logged beside the accepted one.
    std::optional<int> usableHint;
    if (m_in.officialHint && *m_in.officialHint >= 1 && *m_in.officialHint <= pageCount) {
        usableHint = m_in.officialHint;
    }
    {
        Json details = Json::object();
        details["officialHintRaw"] = locateDetail::number(m_in.officialHint);
        details["officialHint"] = locateDetail::number(usableHint);
        details["totalPages"] = pageCount;
        trace.addStep(QStringLiteral("legacy_official_hint_normalized"), std::move(details));
    }

    PagePtr hintPage;
    if (usableHint) {
        const ProbeOutcome hinted = co_await probe(*usableHint);
        if (hinted.result) {
            co_return answer(QStringLiteral("legacy_official_terminal"), *hinted.result);
        }
        hintPage = hinted.page;
    }

    // The last page closes the search range from above. It is taken from the visited pages when
    // already there, for example because the hint named it, which saves a probe. If it cannot be
    // had, page 1 stands in as the upper bound in the interpolation below.
    PagePtr upperPage;
    if (const auto it = session.visited().find(pageCount); it != session.visited().end()) {
        upperPage = it->second;
    } else if (pageCount > 1) {
        const ProbeOutcome last = co_await probe(pageCount);
        if (last.result) {
            co_return answer(QStringLiteral("legacy_last_page_terminal"), *last.result);
        }
        upperPage = last.page;
    }

    // Coarse samples are fetched without the page test and without counting against the budget, so
    // the counted probes are kept for the stages that follow.
    const ProbeFunction coarseProbe = [&probe](int page) { return probe(page, false, false); };
    auto interpolating = interpolateInCoarseBracket(
        QStringLiteral("legacy"), m_in.coarseProbeStride, coarseProbe, target, pageCount, firstPage,
        upperPage ? upperPage : firstPage, trace);
    const CoarseInterpolation coarse = co_await std::move(interpolating);
    // Returned as it is, without the terminal trace step that the other stages add through
    // answer().
    if (coarse.result) {
        co_return *coarse.result;
    }
    const std::optional<int> interpolation = coarse.page;
    trace.addStep(QStringLiteral("legacy_interpolation_page"),
                  Json{{"interpolationPage", locateDetail::number(interpolation)}});
    PagePtr interpolatedPage;
    if (interpolation) {
        const ProbeOutcome probed = co_await probe(*interpolation);
        if (probed.result) {
            co_return answer(QStringLiteral("legacy_interpolation_terminal"), *probed.result);
        }
        interpolatedPage = probed.page;
    }

    // The closest guess wins: the interpolated page, then the hint page, then page 1, which is
    // certain to exist at this point.
    const PagePtr seed = interpolatedPage ? interpolatedPage : hintPage ? hintPage : firstPage;
    int seedPage = seed->page;
    std::optional<qint64> seedFirst = firstPidNumber(*seed);

    // The cache can only refine the seed when there is a hint page to measure from and a numeric
    // target to compare with.
    if (hintPage && target) {
        auto finding = findNearestCacheEntry(m_in.cache, m_in.pid, m_in.tid);
        const NearestCacheEntry found = co_await std::move(finding);
        const std::optional<ReplyPageLocatorCacheEntry>& nearest = found.entry;
        const std::optional<qint64> hintFirst = firstPidNumber(*hintPage);
        const std::optional<qint64> cacheNumber = found.pidNumber;
        {
            Json details = found.details();
            details["hintFirstPid"] = locateDetail::number(hintFirst);
            details["cachePid"] = locateDetail::number(cacheNumber);
            trace.addStep(QStringLiteral("legacy_cache_nearest_result"), std::move(details));
        }
        // Compares numbers, whereas the page test compares the pid texts. A missing first pid is
        // unequal to the target, so it needs no check of its own.
        if (hintFirst == *target) {
            co_return answer(QStringLiteral("legacy_seed_exact_from_hint_first_pid"),
                             accounting.exact(hintPage->page));
        }
        if (nearest && cacheNumber == *target) {
            co_return answer(QStringLiteral("legacy_seed_exact_from_cache_pid"),
                             resultFromCacheEntry(*nearest, m_in.probeBudget));
        }
        // Two known points, the hint page and the nearest cached pid, replace the seed chosen
        // above, and the clamp keeps the new one inside the thread.
        if (nearest && cacheNumber && hintFirst) {
            seedPage =
                std::clamp(seedPageWithNearestEntry(hintPage->page, *hintFirst,
                                                    nearest->resolvedPage, *cacheNumber, *target),
                           1, pageCount);
            // The seed's first pid has to belong to the new seed page. It is looked up among the
            // visited pages only, so no probe is spent here; for an unvisited page it becomes none
            // instead of keeping the old page's value.
            const auto it = session.visited().find(seedPage);
            seedFirst = it != session.visited().end() ? firstPidNumber(*it->second) : std::nullopt;
        }
    }
    {
        Json details = Json::object();
        details["seedPage"] = seedPage;
        details["seedFirstPid"] = locateDetail::number(seedFirst);
        details["totalPages"] = pageCount;
        trace.addStep(QStringLiteral("legacy_seed_final"), std::move(details));
    }

    // Unlike the coarse samples, the scan's probes count against the budget. The page test is off
    // here too, so the scan receives plain pages.
    const ProbeFunction scanProbe = [&probe](int page) { return probe(page, false, true); };
    auto scanning = scanDirectionalByFirstPid(accounting, scanProbe, seedFirst, seedPage, m_in.pid,
                                              target, pageCount, trace, session.visited());
    if (auto result = co_await std::move(scanning)) {
        co_return answer(QStringLiteral("legacy_first_pid_directional_terminal"), *result);
    }

    // Taken after the scan, so that the pages it fetched are in the set as well.
    QSet<int> visitedNumbers;
    for (const auto& [page, detail] : session.visited()) {
        visitedNumbers.insert(page);
    }
    // Every candidate costs a counted probe, so the ones past the budget are never tried.
    const int reachable = std::max(0, session.probeBudget() - session.probesUsed()) + 1;
    // With a budget of 12 and 9 probes used, reachable is 3 + 1 = 4. With the budget used up or
    // overrun it is still 1, so the limit handed over is at least one.
    const QList<int> candidates = buildDirectionalCandidates(seedFirst, seedPage, target, pageCount,
                                                             visitedNumbers, reachable);
    for (const int page : candidates) {
        trace.addStep(QStringLiteral("legacy_directional_candidate_probe"), Json{{"page", page}});
        const ProbeOutcome probed = co_await probe(page);
        if (probed.result) {
            co_return answer(QStringLiteral("legacy_directional_candidate_terminal"),
                             *probed.result);
        }
        // Checked after the result, so an answer found by the same probe wins over a cancellation.
        if (session.isCanceled()) {
            co_return answer(QStringLiteral("legacy_directional_canceled"),
                             session.canceledResult());
        }
        // Tested after the probe, so the page that uses up the budget is still evaluated before
        // the loop ends.
        if (session.probesUsed() >= session.probeBudget()) {
            session.markBudgetExhausted();
            trace.addStep(QStringLiteral("legacy_directional_budget_reached"),
                          session.budgetDetails());
            break;
        }
    }

    // Reached both when the budget ended the loop and when the candidates ran out without an
    // answer.
    session.recordBudgetExhausted(QStringLiteral("legacy_budget_exhausted_counter_incremented"));
    trace.addStep(QStringLiteral("legacy_fallback_page1"), session.budgetDetails());
    co_return session.fallbackPage1Result();
}
