/*
 * Cleans the keys it is given and passes them to the table's statements. Every public method trims
 * its texts first, so " 2" and "2" address the same row. The coroutines take their parameters by
 * value, since a reference could dangle once the caller has moved on while the task is suspended.
 */
#include "data/local/reply_light_record_dao.h"

#include "data/local/reply_light_records_companion.h"
#include "data/local/reply_light_records_table.h"
#include "utils/text_rules.h"

namespace {

// Trimmed, non-empty, each text once in first-seen order.
QStringList normalisedPids(const QStringList& pids)
{
    // The list keeps the order and the set answers the duplicate check: " 7", "7", "", "8" becomes
    // "7", "8".
    QStringList result;
    QSet<QString> seen;
    for (const QString& pid : pids) {
        const QString trimmed = text::trimmed(pid);
        if (trimmed.isEmpty() || seen.contains(trimmed)) {
            continue;
        }
        seen.insert(trimmed);
        result.append(trimmed);
    }
    return result;
}

} // namespace

// Both arguments are kept as references and must outlive this object.
ReplyLightRecordDao::ReplyLightRecordDao(ReplyLightRecordsTable& table, const Clock& clock)
    : m_table(table)
    , m_clock(clock)
{}

QCoro::Task<QSet<QString>> ReplyLightRecordDao::findLightedPids(QString actorKey, QString tid,
                                                                QStringList pids)
{
    const QString key = text::trimmed(actorKey);
    const QString thread = text::trimmed(tid);
    const QStringList wanted = normalisedPids(pids);
    if (key.isEmpty() || thread.isEmpty() || wanted.isEmpty()) {
        co_return QSet<QString>();
    }
    QCoro::Task<QSet<QString>> select = m_table.selectPids(key, thread, wanted);
    // The answer holds the pids as stored, so a caller that passed " 7" finds "7" in the set.
    co_return co_await std::move(select);
}

QCoro::Task<> ReplyLightRecordDao::markLighted(QString actorKey, QString tid, QString pid)
{
    const QString key = text::trimmed(actorKey);
    const QString thread = text::trimmed(tid);
    const QString reply = text::trimmed(pid);
    if (key.isEmpty() || thread.isEmpty() || reply.isEmpty()) {
        co_return;
    }
    // One reading serves both times, so a new row starts with equal values. A reply lit at 1000
    // and again at 5000 ends with createdAtMs 1000 and updatedAtMs 5000.
    const qint64 now = m_clock.nowMs();
    // Only the update time is set here; a createdAtMs added to it would overwrite the first time
    // on each repeat.
    ReplyLightRecordsCompanion onConflict;
    onConflict.updatedAtMs = now;
    QCoro::Task<> upsert = m_table.insertOrUpdate(
        ReplyLightRecordsCompanion::insert(key, thread, reply, now, now), onConflict);
    co_await std::move(upsert);
}

QCoro::Task<> ReplyLightRecordDao::unmarkLighted(QString actorKey, QString tid, QString pid)
{
    const QString key = text::trimmed(actorKey);
    const QString thread = text::trimmed(tid);
    const QString reply = text::trimmed(pid);
    if (key.isEmpty() || thread.isEmpty() || reply.isEmpty()) {
        co_return;
    }
    QCoro::Task<int> deletion = m_table.deleteRow(key, thread, reply);
    // The row count is dropped, as removing a record that does not exist is no error.
    co_await std::move(deletion);
}
