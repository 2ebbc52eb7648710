/*
 * Estimates where a target pid sits between two pages whose first pids are known, assuming pids
 * grow evenly from page to page. The two pages may come in either order and are sorted by page
 * number before the arithmetic. Each way out records its own trace step, so a log tells a skipped
 * guess from a computed one. None means the inputs gave no basis for a guess, and the caller has
 * to choose its next page by other means.
 */
#include "services/thread/reply_page_locator_interpolation.h"

#include "services/thread/reply_page_locate_trace.h"
#include "services/thread/reply_page_locator_page_tests.h"

#include <algorithm>
#include <cmath>

namespace replyLocate {

std::optional<int> computeInterpolatedPage(const ThreadDetail& pageA, const QString& stage,
                                           std::optional<qint64> targetNumber, int pageCount,
                                           ReplyPageLocateTrace& trace, const ThreadDetail& pageB)
{
    if (!targetNumber || pageCount <= 1) {
        Json details = Json::object();
        details["stage"] = locateDetail::text(stage);
        details["targetPidNumber"] = locateDetail::number(targetNumber);
        details["totalPages"] = pageCount;
        trace.addStep(QStringLiteral("interpolation_skipped"), std::move(details));
        return std::nullopt;
    }
    const qint64 target = *targetNumber;
    // A page number outside 1..pageCount is pulled into range first, so two different pages can
    // end up with the same number here.
    const int a = std::clamp(pageA.page, 1, pageCount);
    const int b = std::clamp(pageB.page, 1, pageCount);
    const bool aIsLower = a <= b;
    const int lower = aIsLower ? a : b;
    const int upper = aIsLower ? b : a;
    const ThreadDetail& lowerPage = aIsLower ? pageA : pageB;
    const ThreadDetail& upperPage = aIsLower ? pageB : pageA;

    // Equal bounds leave one possible page, so it is returned without looking at pids; the
    // division below would otherwise have a zero denominator.
    if (lower == upper) {
        Json details = Json::object();
        details["stage"] = locateDetail::text(stage);
        details["targetPidNumber"] = target;
        details["page"] = lower;
        trace.addStep(QStringLiteral("interpolation_single_page_bounds"), std::move(details));
        return lower;
    }
    const std::optional<qint64> fL = firstPidNumber(lowerPage);
    const std::optional<qint64> fU = firstPidNumber(upperPage);
    if (!fL || !fU) {
        Json details = Json::object();
        details["stage"] = locateDetail::text(stage);
        details["lowerPage"] = lower;
        details["upperPage"] = upper;
        details["lowerFirstPidNumber"] = locateDetail::number(fL);
        details["upperFirstPidNumber"] = locateDetail::number(fU);
        trace.addStep(QStringLiteral("interpolation_missing_boundary_pid"), std::move(details));
        return std::nullopt;
    }
    // In doubles: pid numbers far apart must not overflow.
    const double denominator = double(*fU) - double(*fL);
    // The first pid has to grow with the page number. Equal or falling first pids would divide by
    // zero or turn the direction round.
    if (denominator <= 0) {
        Json details = Json::object();
        details["stage"] = locateDetail::text(stage);
        details["denominator"] = denominator;
        details["lowerPage"] = lower;
        details["upperPage"] = upper;
        details["lowerFirstPidNumber"] = *fL;
        details["upperFirstPidNumber"] = *fU;
        trace.addStep(QStringLiteral("interpolation_invalid_denominator"), std::move(details));
        return std::nullopt;
    }
    // The ratio lies outside 0..1 when the target is outside the two first pids. With first pids
    // 1000 on page 1 and 2000 on page 11, target 1500 gives 0.5 and page 1 + floor(10 * 0.5) = 6.
    const double ratio = (double(target) - double(*fL)) / denominator;
    if (!std::isfinite(ratio)) {
        Json details = Json::object();
        details["stage"] = locateDetail::text(stage);
        details["ratio"] = nullptr;
        trace.addStep(QStringLiteral("interpolation_non_finite_ratio"), std::move(details));
        return std::nullopt;
    }
    const int span = upper - lower;
    const double interpolated = double(lower) + std::floor(double(span) * ratio);
    // Clamped while still a double, because converting a double beyond the int range is undefined.
    // With the same pages, target 900 gives ratio -0.1, interpolated 0 and clamped 1.
    const int clamped = int(std::clamp(interpolated, double(lower), double(upper)));
    Json details = Json::object();
    details["stage"] = locateDetail::text(stage);
    details["targetPidNumber"] = target;
    details["lowerPage"] = lower;
    details["upperPage"] = upper;
    details["lowerFirstPidNumber"] = *fL;
    details["upperFirstPidNumber"] = *fU;
    details["ratio"] = ratio;
    details["pageSpan"] = span;
    // Logged as an integer only while the value surely fits qint64; a larger one stays a double.
    details["interpolated"] =
        std::abs(interpolated) < 9e15 ? Json(qint64(interpolated)) : Json(interpolated);
    details["clamped"] = clamped;
    details["totalPages"] = pageCount;
    trace.addStep(QStringLiteral("interpolation_computed"), std::move(details));
    return clamped;
}

} // namespace replyLocate
