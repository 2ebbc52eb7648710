#pragma once

#include "models/thread/reply_page_locate_result.h"
#include "models/thread/reply_page_locator_log_models.h"
#include "utils/json.h"

#include <QList>
#include <QString>

#include <optional>

class Clock;
struct ThreadDetail;

// What one reply locate did, step by step; turned into a log record when the locate ends.
class ReplyPageLocateTrace {
public:
    ReplyPageLocateTrace(QString tid, QString pid, int probeBudget, const Clock& clock);

    // Appends a step stamped now; details must be a JSON map (anything else is dropped).
    void addStep(const QString& name, Json details = Json::object());
    // A step with the six result keys.
    void addResultStep(const QString& name, const ReplyPageLocateResult& result);

    ReplyPageLocatorLogRecord completeWithResult(const ReplyPageLocateResult& result) const;
    ReplyPageLocatorLogRecord completeWithException(const QString& error) const;

    const QList<ReplyPageLocatorLogStep>& steps() const { return m_steps; }
    // The names of the steps in order, for tests and diagnostics.
    QStringList stepNames() const;

private:
    ReplyPageLocatorLogRecord baseRecord() const;

    QString m_tid;
    QString m_pid;
    int m_probeBudget;
    const Clock& m_clock;
    qint64 m_startedAtEpochMs;
    QList<ReplyPageLocatorLogStep> m_steps;
};

// Small helpers that shape detail values.
namespace locateDetail {

inline Json text(const QString& value)
{
    return Json(json::toStd(value));
}

inline Json number(const std::optional<qint64>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

inline Json number(const std::optional<int>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

inline Json text(const std::optional<QString>& value)
{
    return value ? text(*value) : Json(nullptr);
}

// The five keys that describe a fetched page: currentPage, totalPages, repliesCount,
// firstReplyPid, lastReplyPid.
Json summary(const ThreadDetail& page);
// The summary's keys appended to details.
Json withSummary(Json details, const ThreadDetail& page);

} // namespace locateDetail
