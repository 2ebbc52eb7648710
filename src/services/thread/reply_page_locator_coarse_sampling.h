#pragma once

#include "services/thread/reply_page_locator_probe.h"

#include <QList>
#include <QString>

#include <optional>

class ReplyPageLocateTrace;

// Coarse sampling: pages spaced by a stride, fetched from the last page down, bracket the
// sought reply between two sampled pages. Its fetches do not draw on the probe budget.
namespace replyLocate {

inline constexpr int defaultCoarseProbeStride = 100;
// A thread that claims more pages than this many strides is sampled only this often, so a
// hostile reply count cannot make the sampling fetch without end.
inline constexpr int maxCoarseSamples = 300;

struct CoarseInterpolationInterval {
    PagePtr lower;
    PagePtr upper;
};

// An interval, or a terminal result from a probe, or neither.
struct CoarseIntervalOutcome {
    std::optional<CoarseInterpolationInterval> interval;
    std::optional<ReplyPageLocateResult> result;
};

// The last page, then m, m - stride, ... down to 1 (m = pageCount rounded down to the stride),
// each page once; none when pageCount < 1 or pageCount <= stride. A stride below 1 counts as
// 100. Page 1 is never sampled.
QList<int> buildCoarseProbePages(int pageCount, int stride);

// Samples the pages and picks the two that bracket the target. A target below every sample
// gives page 1 (fetched through the probe, usually already visited) and the lowest sample.
QCoro::Task<CoarseIntervalOutcome>
resolveCoarseInterpolationInterval(int stride, ProbeFunction probe, QString stage,
                                   std::optional<qint64> targetNumber, int pageCount,
                                   ReplyPageLocateTrace& trace);

// The page interpolated (stage "<prefix>_interpolation") between the two pages that bracket the
// target: the sampled interval when sampling found one, else lowerFallback..upperFallback.
// Records "<prefix>_coarse_interval_applied" or
// "<prefix>_coarse_interval_unavailable_fallback_global" in the trace; a terminal result of a
// sample is recorded as "<prefix>_coarse_terminal" and passed on instead.
struct CoarseInterpolation {
    std::optional<int> page;
    std::optional<ReplyPageLocateResult> result;
};

QCoro::Task<CoarseInterpolation>
interpolateInCoarseBracket(QString prefix, int stride, ProbeFunction probe,
                           std::optional<qint64> targetNumber, int pageCount, PagePtr lowerFallback,
                           PagePtr upperFallback, ReplyPageLocateTrace& trace);

} // namespace replyLocate
