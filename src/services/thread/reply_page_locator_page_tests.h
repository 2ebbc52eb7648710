#pragma once

#include "models/thread/reply_page_locate_result.h"
#include "models/thread/single_reply_floor.h"
#include "models/thread/thread_detail.h"
#include "services/thread/reply_page_locator_probe.h"

#include <QList>
#include <QString>

#include <optional>

class ReplyPageLocateTrace;

// Tests that place one fetched page against the sought reply. Pids ascend through a thread, so
// a page tells whether the reply is on it, before it or after it. Nothing here fetches.
namespace replyLocate {

inline constexpr int repliesPerPage = 20;

enum class PageTargetRelation { before, after, within, unknown };
// "before", "after", "within" or "unknown".
QString relationName(PageTargetRelation relation);

// The text read as an integer; absent when empty or not an integer.
std::optional<qint64> parsePidNumber(const QString& pid);
std::optional<QString> firstReplyPid(const ThreadDetail& page);
std::optional<QString> lastReplyPid(const ThreadDetail& page);
std::optional<qint64> firstPidNumber(const ThreadDetail& page);
std::optional<qint64> lastPidNumber(const ThreadDetail& page);
// max(1, ceil(count / 20)) from the reply count the page reports.
int pageCountOf(const ThreadDetail& page);

// Some reply's pid text equals the target's text.
bool containsExactPid(const ThreadDetail& page, const QString& targetPid);
// Two neighbouring replies with pid numbers p < target < q: the reply belongs there but is not
// shown.
bool containsBracket(const QList<SingleReplyFloor>& replies, qint64 targetNumber);

// Exact, else bracket, at the page's number; else none.
std::optional<ReplyPageLocateResult> evaluateCandidatePage(const ThreadDetail& page,
                                                           const ProbeAccounting& accounting,
                                                           const QString& targetPid,
                                                           qint64 targetNumber);
PageTargetRelation classifyPageRange(const ThreadDetail& page, qint64 targetNumber);

// Only for a page whose pid range holds the target: the candidate test, else page 1.
std::optional<ReplyPageLocateResult>
resolveCandidatePageResult(const ThreadDetail& page, const ProbeAccounting& accounting,
                           const QString& stage, const QString& targetPid, qint64 targetNumber,
                           ReplyPageLocateTrace& trace);
// Before the first reply of page 1: the reply cannot be shown.
std::optional<ReplyPageLocateResult> resolveLowBoundResult(const ThreadDetail& page,
                                                           const ProbeAccounting& accounting,
                                                           qint64 targetNumber,
                                                           ReplyPageLocateTrace& trace);
// After the last reply of the last page.
std::optional<ReplyPageLocateResult> resolveTailLastPageResult(const ThreadDetail& page,
                                                               const ProbeAccounting& accounting,
                                                               qint64 targetNumber,
                                                               ReplyPageLocateTrace& trace);
// The legacy strategy's page test: exact or candidate, then the page 1 and last page bounds
// compared with the first pid.
std::optional<ReplyPageLocateResult> evaluatePage(const ThreadDetail& page,
                                                  const ProbeAccounting& accounting,
                                                  const QString& stage, const QString& targetPid,
                                                  std::optional<qint64> targetNumber,
                                                  ReplyPageLocateTrace& trace);

} // namespace replyLocate
