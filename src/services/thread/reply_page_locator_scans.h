#pragma once

#include "services/thread/reply_page_locator_probe.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class ReplyPageLocateTrace;

// The two directional scans and the order of the pages still worth trying.
namespace replyLocate {

// Walks page by page from the seed in the direction the pid ranges point to (hint strategy).
// Ends with none on a page it already scanned, a missing page or the thread's edge.
QCoro::Task<std::optional<ReplyPageLocateResult>>
scanDirectionalByPageRange(ProbeAccounting accounting, ProbeFunction probe, int seedPage,
                           QString targetPid, qint64 targetNumber, int pageCount,
                           ReplyPageLocateTrace& trace);

// Walks from the seed by first pids until the target falls between two pages (legacy
// strategy; its probe does not run the page test). Once the budget is spent only visited pages
// still answer, so the walk skips straight to them.
QCoro::Task<std::optional<ReplyPageLocateResult>>
scanDirectionalByFirstPid(ProbeAccounting accounting, ProbeFunction probe,
                          std::optional<qint64> seedFirstPid, int seedPage, QString targetPid,
                          std::optional<qint64> targetNumber, int pageCount,
                          ReplyPageLocateTrace& trace, const VisitedPages& visited);

// Pages not yet visited, in the order to try: away from the seed towards the target, or by
// distance from the seed (ties to the lower page) when the direction is unknown. At most
// maxCandidates pages.
QList<int> buildDirectionalCandidates(std::optional<qint64> seedFirstPid, int seedPage,
                                      std::optional<qint64> targetNumber, int pageCount,
                                      const QSet<int>& visitedPageNumbers,
                                      int maxCandidates = std::numeric_limits<int>::max());

} // namespace replyLocate
