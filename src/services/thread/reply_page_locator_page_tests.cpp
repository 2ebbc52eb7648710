/*
 * Decides from a fetched page whether it settles the search for a pid, and if not, on which side
 * of the page the target lies. The tests rest on pids rising along a page and from page to page:
 * an equal pid is an exact hit, and two neighbours around the target show where a reply that is
 * not listed would stand. Only page 1 can prove that a target is too early, and only the last page
 * that it is past the end. ProbeAccounting builds the results, and none means that the caller
 * should go on searching.
 */
#include "services/thread/reply_page_locator_page_tests.h"

#include "models/model_parsing.h"
#include "services/thread/reply_page_locate_trace.h"

namespace replyLocate {

namespace {

Json resultTypeOrNull(const std::optional<ReplyPageLocateResult>& result)
{
    return result ? locateDetail::text(replyPageResolutionTypeName(result->resolutionType))
                  : Json(nullptr);
}

} // namespace

// There is no default case, so a compiler can warn about a relation added later; a value outside
// the enum still reads as unknown.
QString relationName(PageTargetRelation relation)
{
    switch (relation) {
    case PageTargetRelation::before:
        return QStringLiteral("before");
    case PageTargetRelation::after:
        return QStringLiteral("after");
    case PageTargetRelation::within:
        return QStringLiteral("within");
    case PageTargetRelation::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

std::optional<qint64> parsePidNumber(const QString& pid)
{
    if (pid.isEmpty()) {
        return std::nullopt;
    }
    return model_parsing::parseIntegerLiteral(pid);
}

std::optional<QString> firstReplyPid(const ThreadDetail& page)
{
    if (page.replies.isEmpty()) {
        return std::nullopt;
    }
    return page.replies.first().pid;
}

std::optional<QString> lastReplyPid(const ThreadDetail& page)
{
    if (page.replies.isEmpty()) {
        return std::nullopt;
    }
    return page.replies.last().pid;
}

// None stands both for a page without replies and for a first pid that is not a number; callers
// cannot tell the two apart.
std::optional<qint64> firstPidNumber(const ThreadDetail& page)
{
    return page.replies.isEmpty() ? std::nullopt : parsePidNumber(page.replies.first().pid);
}

std::optional<qint64> lastPidNumber(const ThreadDetail& page)
{
    return page.replies.isEmpty() ? std::nullopt : parsePidNumber(page.replies.last().pid);
}

// Division rounded up, with at least one page even for a zero or negative count. At 30 replies a
// page, 61 replies give (61 + 29) / 30 = 3. The sum is done in qint64 because a count near the int
// limit would overflow.
int pageCountOf(const ThreadDetail& page)
{
    const qint64 count = std::max(0, page.count);
    return int(std::max<qint64>(1, (count + repliesPerPage - 1) / repliesPerPage));
}

bool containsExactPid(const ThreadDetail& page, const QString& targetPid)
{
    for (const SingleReplyFloor& reply : page.replies) {
        if (reply.pid == targetPid) {
            return true;
        }
    }
    return false;
}

// Looks for neighbours with the target strictly between them: pids 100 and 105 bracket 103, but
// not 100 or 105. A pair with a non-numeric pid is skipped, and a page with fewer than two replies
// has no pair.
bool containsBracket(const QList<SingleReplyFloor>& replies, qint64 targetNumber)
{
    for (qsizetype i = 1; i < replies.size(); ++i) {
        const std::optional<qint64> p = parsePidNumber(replies.at(i - 1).pid);
        const std::optional<qint64> q = parsePidNumber(replies.at(i).pid);
        if (p && q && *p < targetNumber && targetNumber < *q) {
            return true;
        }
    }
    return false;
}

std::optional<ReplyPageLocateResult> evaluateCandidatePage(const ThreadDetail& page,
                                                           const ProbeAccounting& accounting,
                                                           const QString& targetPid,
                                                           qint64 targetNumber)
{
    // The exact test goes first because it is the stronger answer; a bracket only tells where the
    // reply would have stood.
    if (containsExactPid(page, targetPid)) {
        return accounting.exact(page.page);
    }
    if (containsBracket(page.replies, targetNumber)) {
        return accounting.bracket(page.page);
    }
    return std::nullopt;
}

// Says where the target lies relative to the page, both ends included: for a page from 100 to 200,
// 99 is before, 201 is after, and 100 and 200 are within. Only the first and last replies are
// read, so the answer relies on ascending pids.
PageTargetRelation classifyPageRange(const ThreadDetail& page, qint64 targetNumber)
{
    const std::optional<qint64> first = firstPidNumber(page);
    const std::optional<qint64> last = lastPidNumber(page);
    if (!first || !last) {
        return PageTargetRelation::unknown;
    }
    if (targetNumber < *first) {
        return PageTargetRelation::before;
    }
    if (*last < targetNumber) {
        return PageTargetRelation::after;
    }
    return PageTargetRelation::within;
}

// A target inside the page's range ends the search here, since no other page could hold it. None
// is returned only when the target is outside the range or the range is unknown, and the caller
// can then move on.
std::optional<ReplyPageLocateResult>
resolveCandidatePageResult(const ThreadDetail& page, const ProbeAccounting& accounting,
                           const QString& stage, const QString& targetPid, qint64 targetNumber,
                           ReplyPageLocateTrace& trace)
{
    const PageTargetRelation relation = classifyPageRange(page, targetNumber);
    Json details = Json::object();
    details["stage"] = locateDetail::text(stage);
    details["targetPidNumber"] = targetNumber;
    details["relation"] = locateDetail::text(relationName(relation));
    trace.addStep(QStringLiteral("compare_page_range"),
                  locateDetail::withSummary(std::move(details), page));
    if (relation != PageTargetRelation::within) {
        return std::nullopt;
    }
    // The range can hold the target without an exact hit or a bracket: with pids 100, a
    // non-numeric one and 200, target 150 has no numeric neighbours. The answer is then the page 1
    // fallback.
    const ReplyPageLocateResult result =
        evaluateCandidatePage(page, accounting, targetPid, targetNumber)
            .value_or(accounting.fallbackPage1());
    Json compared = Json::object();
    compared["stage"] = locateDetail::text(stage);
    compared["resultResolutionType"] =
        locateDetail::text(replyPageResolutionTypeName(result.resolutionType));
    compared["resolvedPage"] = locateDetail::number(result.resolvedPage);
    compared["probesUsed"] = result.probesUsed;
    trace.addStep(QStringLiteral("compare_candidate_page"), std::move(compared));
    return result;
}

// On a later page a target below the first pid may still be on an earlier one, so only page 1
// allows the verdict that it is too early. Without a numeric first pid there is no verdict.
std::optional<ReplyPageLocateResult> resolveLowBoundResult(const ThreadDetail& page,
                                                           const ProbeAccounting& accounting,
                                                           qint64 targetNumber,
                                                           ReplyPageLocateTrace& trace)
{
    const std::optional<qint64> first = firstPidNumber(page);
    Json details = Json::object();
    details["stage"] = "hint_low_bound";
    details["currentPage"] = page.page;
    details["targetPidNumber"] = targetNumber;
    details["firstReplyPidNumber"] = locateDetail::number(first);
    trace.addStep(QStringLiteral("compare_low_bound"), std::move(details));
    if (page.page <= 1 && first && targetNumber < *first) {
        return accounting.errorOutOfLowBound();
    }
    return std::nullopt;
}

// The page count comes from this page's own reply count, so a thread that grew since an earlier
// probe is judged by the newer figure. A target past the last pid of an earlier page proves
// nothing, as later pages may hold it.
std::optional<ReplyPageLocateResult> resolveTailLastPageResult(const ThreadDetail& page,
                                                               const ProbeAccounting& accounting,
                                                               qint64 targetNumber,
                                                               ReplyPageLocateTrace& trace)
{
    const std::optional<qint64> last = lastPidNumber(page);
    const int totalPages = pageCountOf(page);
    Json details = Json::object();
    details["stage"] = "hint_tail_compare";
    details["currentPage"] = page.page;
    details["totalPages"] = totalPages;
    details["targetPidNumber"] = targetNumber;
    details["lastReplyPidNumber"] = locateDetail::number(last);
    trace.addStep(QStringLiteral("compare_tail_last_page"), std::move(details));
    if (page.page >= totalPages && last && *last < targetNumber) {
        return accounting.tailLastPage(page.page);
    }
    return std::nullopt;
}

// Tests the content first and the thread's edges second. A target without a number can only be
// matched by its text, as brackets and edges need an order to compare.
std::optional<ReplyPageLocateResult> evaluatePage(const ThreadDetail& page,
                                                  const ProbeAccounting& accounting,
                                                  const QString& stage, const QString& targetPid,
                                                  std::optional<qint64> targetNumber,
                                                  ReplyPageLocateTrace& trace)
{
    if (!targetNumber) {
        const bool exact = containsExactPid(page, targetPid);
        Json details = Json::object();
        details["stage"] = locateDetail::text(stage);
        details["targetPid"] = locateDetail::text(targetPid);
        trace.addStep(QStringLiteral("evaluate_page_exact_without_numeric_pid"),
                      locateDetail::withSummary(std::move(details), page));
        // Without an exact hit, control falls through to the check below, which returns none for a
        // target without a number.
        if (exact) {
            return accounting.exact(page.page);
        }
    } else {
        const std::optional<ReplyPageLocateResult> candidate =
            evaluateCandidatePage(page, accounting, targetPid, *targetNumber);
        Json details = Json::object();
        details["stage"] = locateDetail::text(stage);
        details["targetPidNumber"] = *targetNumber;
        details["resultResolutionType"] = resultTypeOrNull(candidate);
        trace.addStep(QStringLiteral("evaluate_page_candidate"),
                      locateDetail::withSummary(std::move(details), page));
        if (candidate) {
            return candidate;
        }
    }

    const std::optional<qint64> first = firstPidNumber(page);
    // The edge tests compare with the first pid, so an empty page or a non-numeric first pid gives
    // no verdict.
    if (!targetNumber || !first) {
        return std::nullopt;
    }
    const int totalPages = pageCountOf(page);
    Json details = Json::object();
    details["stage"] = locateDetail::text(stage);
    details["targetPidNumber"] = *targetNumber;
    details["firstReplyPidNumber"] = *first;
    details["currentPage"] = page.page;
    details["totalPages"] = totalPages;
    trace.addStep(QStringLiteral("evaluate_page_boundary_compare"), std::move(details));
    // In a thread of one page both edge tests apply to the same page: a target below its first pid
    // is out of bounds, one above it counts as the tail.
    if (page.page <= 1 && *targetNumber < *first) {
        return accounting.errorOutOfLowBound();
    }
    // Comparing with the first pid is enough, because exact hits and brackets have already
    // returned. On a last page with pids 100 and 120, target 110 was bracketed above, while 130
    // gets here and resolves to this page. It also catches a target among non-numeric pids, which
    // resolveTailLastPageResult, comparing with the last pid, can leave open.
    if (page.page >= totalPages && *first < *targetNumber) {
        return accounting.tailLastPage(page.page);
    }
    return std::nullopt;
}

} // namespace replyLocate
