#include "services/thread/reply_page_locate_trace.h"

#include "services/thread/reply_page_locator_page_tests.h"
#include "utils/clock.h"

ReplyPageLocateTrace::ReplyPageLocateTrace(QString tid, QString pid, int probeBudget,
                                           const Clock& clock)
    : m_tid(std::move(tid))
    , m_pid(std::move(pid))
    , m_probeBudget(probeBudget)
    , m_clock(clock)
    , m_startedAtEpochMs(clock.nowMs())
{}

void ReplyPageLocateTrace::addStep(const QString& name, Json details)
{
    ReplyPageLocatorLogStep step;
    step.name = name;
    step.atEpochMs = m_clock.nowMs();
    step.details = details.is_object() ? std::move(details) : Json::object();
    m_steps.append(std::move(step));
}

void ReplyPageLocateTrace::addResultStep(const QString& name, const ReplyPageLocateResult& result)
{
    Json details = Json::object();
    details["resolutionType"] =
        locateDetail::text(replyPageResolutionTypeName(result.resolutionType));
    details["resolvedPage"] = locateDetail::number(result.resolvedPage);
    details["probesUsed"] = result.probesUsed;
    details["probeBudget"] = result.probeBudget;
    details["shouldNavigate"] = result.shouldNavigate();
    details["message"] = locateDetail::text(result.message);
    addStep(name, std::move(details));
}

QStringList ReplyPageLocateTrace::stepNames() const
{
    QStringList names;
    for (const ReplyPageLocatorLogStep& step : m_steps) {
        names.append(step.name);
    }
    return names;
}

ReplyPageLocatorLogRecord ReplyPageLocateTrace::baseRecord() const
{
    ReplyPageLocatorLogRecord record;
    record.tid = m_tid;
    record.pid = m_pid;
    record.probeBudget = m_probeBudget;
    record.startedAtEpochMs = m_startedAtEpochMs;
    record.finishedAtEpochMs = std::max(m_startedAtEpochMs, m_clock.nowMs());
    record.steps = m_steps;
    return record;
}

ReplyPageLocatorLogRecord
ReplyPageLocateTrace::completeWithResult(const ReplyPageLocateResult& result) const
{
    ReplyPageLocatorLogRecord record = baseRecord();
    record.outcome = replyPageResolutionTypeName(result.resolutionType);
    record.resolvedPage = result.resolvedPage;
    record.shouldNavigate = result.shouldNavigate();
    record.probesUsed = result.probesUsed;
    record.resultMessage = result.message;
    return record;
}

ReplyPageLocatorLogRecord ReplyPageLocateTrace::completeWithException(const QString& error) const
{
    ReplyPageLocatorLogRecord record = baseRecord();
    record.outcome = QStringLiteral("exception");
    record.exceptionMessage = error;
    return record;
}

namespace locateDetail {

Json summary(const ThreadDetail& page)
{
    return withSummary(Json::object(), page);
}

Json withSummary(Json details, const ThreadDetail& page)
{
    details["currentPage"] = page.page;
    details["totalPages"] = replyLocate::pageCountOf(page);
    details["repliesCount"] = page.replies.size();
    details["firstReplyPid"] = text(replyLocate::firstReplyPid(page));
    details["lastReplyPid"] = text(replyLocate::lastReplyPid(page));
    return details;
}

} // namespace locateDetail
