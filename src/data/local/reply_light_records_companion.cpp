/*
 * Carries a full or partial row and turns the columns that are set into the name and value pairs
 * from which SQL is built. An absent column is left out of the statement altogether rather than
 * written as null.
 */
#include "data/local/reply_light_records_companion.h"

#include "data/local/reply_light_records_table.h"

// The id stays absent, which lets SQLite assign it.
ReplyLightRecordsCompanion
ReplyLightRecordsCompanion::insert(const QString& actorKey, const QString& tid, const QString& pid,
                                   qint64 createdAtMs, qint64 updatedAtMs)
{
    ReplyLightRecordsCompanion row;
    row.actorKey = actorKey;
    row.tid = tid;
    row.pid = pid;
    row.createdAtMs = createdAtMs;
    row.updatedAtMs = updatedAtMs;
    return row;
}

bool ReplyLightRecordsCompanion::isCompleteInsert() const
{
    // This tests presence, not content: an empty text or a time of 0 counts as given.
    return actorKey && tid && pid && createdAtMs && updatedAtMs;
}

bool ReplyLightRecordsCompanion::isEmpty() const
{
    return columnValues().isEmpty();
}

QList<std::pair<QLatin1String, QVariant>> ReplyLightRecordsCompanion::columnValues() const
{
    using Table = ReplyLightRecordsTable;
    // Names and values travel as pairs so that placeholders and bound values keep the same order.
    // With only updatedAtMs set to 5, the list is the single pair updated_at_ms and 5.
    QList<std::pair<QLatin1String, QVariant>> columns;
    if (id) {
        columns.append({Table::idColumn, QVariant::fromValue(*id)});
    }
    if (actorKey) {
        columns.append({Table::actorKeyColumn, QVariant(*actorKey)});
    }
    if (tid) {
        columns.append({Table::tidColumn, QVariant(*tid)});
    }
    if (pid) {
        columns.append({Table::pidColumn, QVariant(*pid)});
    }
    if (createdAtMs) {
        columns.append({Table::createdAtMsColumn, QVariant::fromValue(*createdAtMs)});
    }
    if (updatedAtMs) {
        columns.append({Table::updatedAtMsColumn, QVariant::fromValue(*updatedAtMs)});
    }
    return columns;
}
