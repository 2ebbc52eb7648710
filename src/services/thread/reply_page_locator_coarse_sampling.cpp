/*
 * Narrows a numeric target pid down to two fetched pages of a long thread, then interpolates a
 * page number between them. Probing runs from the last page downward; pages with a numeric first
 * pid become anchors, and sampling ends early once two consecutive anchors enclose the target or
 * the newer of them matches it. Otherwise the collected anchors are sorted by first pid and
 * searched once more. A terminal result from a probe ends the work and is handed up to the caller,
 * while a missing bracket makes the interpolation use the caller's fallback pages.
 */
#include "services/thread/reply_page_locator_coarse_sampling.h"

#include "services/thread/reply_page_locate_trace.h"
#include "services/thread/reply_page_locator_interpolation.h"
#include "services/thread/reply_page_locator_page_tests.h"

#include <algorithm>

namespace replyLocate {

namespace {

// A sampled page that can be compared with the target. The page number is the one the fetched page
// reports, not the one requested, and detail keeps the page itself so that a chosen bracket can be
// returned without fetching it again.
struct Anchor {
    int page = 0;
    qint64 firstPid = 0;
    PagePtr detail;
};

Json pagesJson(const QList<int>& pages)
{
    Json list = Json::array();
    for (const int page : pages) {
        list.push_back(page);
    }
    return list;
}

CoarseIntervalOutcome intervalOf(const PagePtr& lower, const PagePtr& upper)
{
    CoarseIntervalOutcome outcome;
    outcome.interval = CoarseInterpolationInterval{lower, upper};
    return outcome;
}

// Leaves the interval empty. Callers test result first, and an outcome with neither field set
// means that sampling was skipped or found no bracket.
CoarseIntervalOutcome terminalOf(const ReplyPageLocateResult& result)
{
    CoarseIntervalOutcome outcome;
    outcome.result = result;
    return outcome;
}

} // namespace

// With 950 pages and a stride of 100 the list is 950, 900, 800 and so on down to 100. With 300
// pages the loop starts at 300 itself, which the contains test drops, giving 300, 200, 100.
QList<int> buildCoarseProbePages(int pageCount, int stride)
{
    if (stride < 1) {
        stride = defaultCoarseProbeStride;
    }
    QList<int> pages;
    if (pageCount < 1 || pageCount <= stride) {
        return pages;
    }
    pages.append(pageCount);
    for (int page = pageCount - (pageCount % stride); page >= 1; page -= stride) {
        // The cap counts the last page too. When it is reached, the lowest pages are the ones left
        // out.
        if (pages.size() >= maxCoarseSamples) {
            break;
        }
        if (!pages.contains(page)) {
            pages.append(page);
        }
    }
    return pages;
}

// The trace is held by reference across every suspension, so it must outlive the returned task. An
// empty outcome is a normal answer, with the reason recorded in the trace.
QCoro::Task<CoarseIntervalOutcome>
resolveCoarseInterpolationInterval(int stride, ProbeFunction probe, QString stage,
                                   std::optional<qint64> targetNumber, int pageCount,
                                   ReplyPageLocateTrace& trace)
{
    // Corrected here as well as in buildCoarseProbePages, because the skip test and the traced
    // stride below use the value before that call.
    if (stride < 1) {
        stride = defaultCoarseProbeStride;
    }
    // Past this test pageCount exceeds a stride of at least 1, so the probe list holds two pages
    // or more.
    if (!targetNumber || pageCount <= stride) {
        Json details = Json::object();
        details["stage"] = locateDetail::text(stage);
        details["reason"] = targetNumber ? "total_pages_within_stride" : "target_pid_not_numeric";
        details["totalPages"] = pageCount;
        details["coarseProbeStride"] = stride;
        trace.addStep(QStringLiteral("coarse_probe_skipped"), std::move(details));
        co_return CoarseIntervalOutcome{};
    }
    const qint64 target = *targetNumber;
    const QList<int> pages = buildCoarseProbePages(pageCount, stride);
    {
        Json details = Json::object();
        details["stage"] = locateDetail::text(stage);
        details["targetPidNumber"] = target;
        details["totalPages"] = pageCount;
        details["coarseProbeStride"] = stride;
        details["pages"] = pagesJson(pages);
        trace.addStep(QStringLiteral("coarse_probe_start"), std::move(details));
    }

    QList<Anchor> anchors;
    for (const int page : pages) {
        auto probing =
            probeRecordingTerminal(probe, page, QStringLiteral("coarse_probe_terminal"), trace);
        const ProbeOutcome outcome = co_await std::move(probing);
        if (outcome.result) {
            co_return terminalOf(*outcome.result);
        }
        // A page without detail leaves a gap: the next anchor is compared with the last one kept,
        // so the resulting bracket can span more than one stride.
        if (!outcome.page) {
            Json details = Json::object();
            details["stage"] = locateDetail::text(stage);
            details["page"] = page;
            trace.addStep(QStringLiteral("coarse_probe_missing_detail"), std::move(details));
            continue;
        }
        const std::optional<qint64> firstPid = firstPidNumber(*outcome.page);
        {
            Json details = Json::object();
            details["stage"] = locateDetail::text(stage);
            details["page"] = page;
            details["firstPidNumber"] = locateDetail::number(firstPid);
            trace.addStep(QStringLiteral("coarse_probe_anchor"),
                          locateDetail::withSummary(std::move(details), *outcome.page));
        }
        if (!firstPid) {
            continue;
        }
        const Anchor anchor{outcome.page->page, *firstPid, outcome.page};
        anchors.append(anchor);
        if (anchors.size() < 2) {
            continue;
        }
        const Anchor& previous = anchors.at(anchors.size() - 2);
        // Equal first pids enclose nothing, and the ordering below needs a distinct lower and
        // upper side.
        if (previous.firstPid == anchor.firstPid) {
            continue;
        }
        // Only the newer anchor is tested. The first anchor has no partner yet, so a target equal
        // to its first pid is normally matched in the sorted search after the loop. Both ends of
        // the returned interval are the same page.
        if (target == anchor.firstPid) {
            Json details = Json::object();
            details["stage"] = locateDetail::text(stage);
            details["matchedPage"] = anchor.page;
            details["matchedFirstPid"] = anchor.firstPid;
            details["anchorsProbed"] = anchors.size();
            trace.addStep(QStringLiteral("coarse_probe_early_exit_exact_anchor"),
                          std::move(details));
            co_return intervalOf(anchor.detail, anchor.detail);
        }
        // Ordered by pid, since probing runs downward and the newer anchor is usually the lower
        // one. If pages 950, 900 and 800 start at pids 9500, 9000 and 8000, a target of 8500
        // passes the pair 950/900 and stops at 800/900 after three probes.
        const Anchor& lower = previous.firstPid < anchor.firstPid ? previous : anchor;
        const Anchor& upper = previous.firstPid < anchor.firstPid ? anchor : previous;
        if (lower.firstPid < target && target < upper.firstPid) {
            Json details = Json::object();
            details["stage"] = locateDetail::text(stage);
            details["targetPidNumber"] = target;
            details["lowerPage"] = lower.page;
            details["upperPage"] = upper.page;
            details["lowerFirstPid"] = lower.firstPid;
            details["upperFirstPid"] = upper.firstPid;
            details["anchorsProbed"] = anchors.size();
            trace.addStep(QStringLiteral("coarse_probe_early_exit_interval"), std::move(details));
            co_return intervalOf(lower.detail, upper.detail);
        }
    }

    // One anchor cannot form a pair, and the code below relies on at least two when it reads the
    // second to last element.
    if (anchors.size() < 2) {
        Json details = Json::object();
        details["stage"] = locateDetail::text(stage);
        details["reason"] = "insufficient_anchors";
        details["anchorsCount"] = anchors.size();
        trace.addStep(QStringLiteral("coarse_probe_interval_unavailable"), std::move(details));
        co_return CoarseIntervalOutcome{};
    }

    // Sorting by pid lets the search work even if page order and pid order disagree; the page
    // number breaks ties.
    QList<Anchor> sorted = anchors;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Anchor& a, const Anchor& b) {
        return a.firstPid != b.firstPid ? a.firstPid < b.firstPid : a.page < b.page;
    });

    PagePtr lowerPage;
    PagePtr upperPage;
    const Anchor& smallest = sorted.first();
    if (target < smallest.firstPid) {
        // Below every sample: between page 1 and the lowest sample.
        auto probing =
            probeRecordingTerminal(probe, 1, QStringLiteral("coarse_probe_terminal"), trace);
        const ProbeOutcome first = co_await std::move(probing);
        if (first.result) {
            co_return terminalOf(*first.result);
        }
        if (first.page) {
            lowerPage = first.page;
            upperPage = smallest.detail;
        }
    } else if (target == smallest.firstPid) {
        // The loop below compares the target only with the right side of a pair, so the smallest
        // anchor needs its own exact match.
        lowerPage = smallest.detail;
        upperPage = smallest.detail;
    } else {
        for (qsizetype i = 1; i < sorted.size(); ++i) {
            const Anchor& left = sorted.at(i - 1);
            const Anchor& right = sorted.at(i);
            // Skipping an equal pair loses no match: its left side was already tested, either as
            // the right side of the pair before or as the smallest anchor.
            if (left.firstPid == right.firstPid) {
                Json details = Json::object();
                details["stage"] = locateDetail::text(stage);
                details["leftPage"] = left.page;
                details["leftFirstPid"] = left.firstPid;
                details["rightPage"] = right.page;
                details["rightFirstPid"] = right.firstPid;
                trace.addStep(QStringLiteral("coarse_probe_non_monotonic_pair"),
                              std::move(details));
                continue;
            }
            if (target == right.firstPid) {
                lowerPage = right.detail;
                upperPage = right.detail;
                break;
            }
            if (left.firstPid < target && target < right.firstPid) {
                lowerPage = left.detail;
                upperPage = right.detail;
                break;
            }
        }
        // Above every sample there is no upper bound, so the two highest anchors are returned and
        // the target lies beyond both.
        if (!lowerPage && target > sorted.last().firstPid) {
            lowerPage = sorted.at(sorted.size() - 2).detail;
            upperPage = sorted.last().detail;
        }
    }

    // Reached when the target is below every sample and page 1 came back without detail; each
    // other case above sets both pages.
    if (!lowerPage || !upperPage) {
        Json details = Json::object();
        details["stage"] = locateDetail::text(stage);
        details["reason"] = "target_not_bracketed_by_anchors";
        details["targetPidNumber"] = target;
        details["anchorsCount"] = anchors.size();
        trace.addStep(QStringLiteral("coarse_probe_interval_unavailable"), std::move(details));
        co_return CoarseIntervalOutcome{};
    }
    Json details = Json::object();
    details["stage"] = locateDetail::text(stage);
    details["targetPidNumber"] = target;
    details["lowerPage"] = lowerPage->page;
    details["upperPage"] = upperPage->page;
    details["lowerFirstPid"] = locateDetail::number(firstPidNumber(*lowerPage));
    details["upperFirstPid"] = locateDetail::number(firstPidNumber(*upperPage));
    trace.addStep(QStringLiteral("coarse_probe_interval_selected"), std::move(details));
    co_return intervalOf(lowerPage, upperPage);
}

// Both fallback pages must be non-null, because they are dereferenced when sampling yields no
// interval. An absent target number does not stop the method: sampling is skipped and the
// interpolation is still called with the fallbacks.
QCoro::Task<CoarseInterpolation>
interpolateInCoarseBracket(QString prefix, int stride, ProbeFunction probe,
                           std::optional<qint64> targetNumber, int pageCount, PagePtr lowerFallback,
                           PagePtr upperFallback, ReplyPageLocateTrace& trace)
{
    auto sampling = resolveCoarseInterpolationInterval(stride, std::move(probe),
                                                       prefix + QStringLiteral("_coarse"),
                                                       targetNumber, pageCount, trace);
    const CoarseIntervalOutcome coarse = co_await std::move(sampling);
    if (coarse.result) {
        trace.addResultStep(prefix + QStringLiteral("_coarse_terminal"), *coarse.result);
        co_return CoarseInterpolation{std::nullopt, coarse.result};
    }
    PagePtr lower = std::move(lowerFallback);
    PagePtr upper = std::move(upperFallback);
    if (coarse.interval) {
        lower = coarse.interval->lower;
        upper = coarse.interval->upper;
        Json details = Json::object();
        details["lowerPage"] = lower->page;
        details["upperPage"] = upper->page;
        details["lowerFirstPid"] = locateDetail::number(firstPidNumber(*lower));
        details["upperFirstPid"] = locateDetail::number(firstPidNumber(*upper));
        trace.addStep(prefix + QStringLiteral("_coarse_interval_applied"), std::move(details));
    } else {
        trace.addStep(prefix + QStringLiteral("_coarse_interval_unavailable_fallback_global"));
    }
    co_return CoarseInterpolation{computeInterpolatedPage(*lower,
                                                          prefix + QStringLiteral("_interpolation"),
                                                          targetNumber, pageCount, trace, *upper),
                                  std::nullopt};
}

} // namespace replyLocate
