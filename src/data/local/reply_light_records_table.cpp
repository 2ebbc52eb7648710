/*
 * Builds the SQL for reply_light_records and hands each row statement to AppDatabase::run as a
 * lambda that receives the connection. The lambdas capture their arguments by copy, so they do not
 * depend on the caller's objects when they run. Values are always bound, and only column names and
 * placeholder marks are assembled into the text. The schema's UNIQUE constraint carries the
 * upsert: without it SQLite would reject the ON CONFLICT clause in insertOrUpdate.
 */
#include "data/local/reply_light_records_table.h"

#include "data/local/app_database.h"
#include "data/local/sql_exec.h"

#include <QSqlQuery>
#include <QVariantList>

#include <stdexcept>

namespace {

// "?, ?, ?" with one placeholder per value.
QString placeholders(qsizetype count)
{
    // A count of 0 would give an empty text, but neither caller passes it: selectPids skips its
    // loop when there are no pids, and a complete insert has at least five columns.
    QStringList marks;
    marks.fill(QStringLiteral("?"), count);
    return marks.join(QStringLiteral(", "));
}

} // namespace

QString ReplyLightRecordsTable::createTableStatement()
{
    // There is no IF NOT EXISTS, so creation fails if the table is already there. AUTOINCREMENT
    // keeps the ids of deleted rows from being used again. The UNIQUE constraint also brings its
    // own index, which suits the lookups by all three keys in selectPids and deleteRow.
    return QStringLiteral("CREATE TABLE reply_light_records ("
                          "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                          "actor_key TEXT NOT NULL, "
                          "tid TEXT NOT NULL, "
                          "pid TEXT NOT NULL, "
                          "created_at_ms INTEGER NOT NULL, "
                          "updated_at_ms INTEGER NOT NULL, "
                          "UNIQUE (actor_key, tid, pid))");
}

QStringList ReplyLightRecordsTable::createIndexStatements()
{
    // The first index matches selectByActor, which filters by actor and sorts by update time; the
    // second covers filters on actor and thread.
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_reply_light_records_actor_updated "
                       "ON reply_light_records (actor_key, updated_at_ms DESC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_reply_light_records_actor_tid "
                       "ON reply_light_records (actor_key, tid)"),
    };
}

// The database is kept as a reference and must outlive the table.
ReplyLightRecordsTable::ReplyLightRecordsTable(AppDatabase& database)
    : m_database(database)
{}

QCoro::Task<QList<ReplyLightRecord>>
ReplyLightRecordsTable::selectByActor(const QString& actorKey) const
{
    return m_database.run([actorKey](QSqlDatabase& db) {
        // Ordering by id as well gives rows updated in the same millisecond a fixed order, with
        // the later inserted one first.
        QSqlQuery query =
            sql::exec(db,
                      QStringLiteral("SELECT id, actor_key, tid, pid, created_at_ms, updated_at_ms "
                                     "FROM reply_light_records WHERE actor_key = ? "
                                     "ORDER BY updated_at_ms DESC, id DESC"),
                      {actorKey});
        QList<ReplyLightRecord> records;
        while (query.next()) {
            // The positions 0 to 5 follow the SELECT list above, so a column moved there must be
            // moved here too.
            ReplyLightRecord record;
            record.id = query.value(0).toLongLong();
            record.actorKey = query.value(1).toString();
            record.tid = query.value(2).toString();
            record.pid = query.value(3).toString();
            record.createdAtMs = query.value(4).toLongLong();
            record.updatedAtMs = query.value(5).toLongLong();
            records.append(record);
        }
        return records;
    });
}

QCoro::Task<QSet<QString>> ReplyLightRecordsTable::selectPids(const QString& actorKey,
                                                              const QString& tid,
                                                              const QStringList& pids) const
{
    return m_database.run([actorKey, tid, pids](QSqlDatabase& db) {
        QSet<QString> found;
        // Splits the pids so that no statement binds too many values. For 1200 pids, start takes
        // 0, 500 and 1000 and the chunks hold 500, 500 and 200, as mid() stops at the end of the
        // list. With the actor and thread added, the statements bind 502, 502 and 202 values.
        for (qsizetype start = 0; start < pids.size(); start += maxPidsPerStatement) {
            const QStringList chunk = pids.mid(start, maxPidsPerStatement);
            // The order must match the question marks: actor, thread, then the pids of this chunk.
            QVariantList values{actorKey, tid};
            for (const QString& pid : chunk) {
                values.append(pid);
            }
            QSqlQuery query =
                sql::exec(db,
                          QStringLiteral("SELECT pid FROM reply_light_records "
                                         "WHERE actor_key = ? AND tid = ? AND pid IN (") %
                              placeholders(chunk.size()) % QLatin1Char(')'),
                          values);
            while (query.next()) {
                found.insert(query.value(0).toString());
            }
        }
        return found;
    });
}

QCoro::Task<>
ReplyLightRecordsTable::insertOrUpdate(const ReplyLightRecordsCompanion& row,
                                       const ReplyLightRecordsCompanion& onConflict) const
{
    return m_database.run([row, onConflict](QSqlDatabase& db) {
        // This is a std::invalid_argument, not a DatabaseException, so a handler for database
        // failures does not catch it.
        if (!row.isCompleteInsert()) {
            throw std::invalid_argument("an insert into reply_light_records needs every column "
                                        "but id");
        }
        // Column names come from the table's constants; every value is bound.
        QStringList names;
        // Holds the inserted values first and the conflict values after them, in the order in
        // which their placeholders appear in the finished statement.
        QVariantList values;
        for (const auto& [column, value] : row.columnValues()) {
            names.append(column);
            values.append(value);
        }
        // For markLighted this names five columns with five placeholders, then ends in DO UPDATE
        // SET updated_at_ms = ?, which makes six bound values.
        QString statement = QStringLiteral("INSERT INTO reply_light_records (") %
                            names.join(QStringLiteral(", ")) % QStringLiteral(") VALUES (") %
                            placeholders(names.size()) %
                            QStringLiteral(") ON CONFLICT (actor_key, tid, pid) DO ");
        QStringList assignments;
        for (const auto& [column, value] : onConflict.columnValues()) {
            assignments.append(column % QStringLiteral(" = ?"));
            values.append(value);
        }
        // SQLite needs an action after DO, and UPDATE SET with no assignments would be a syntax
        // error.
        statement += assignments.isEmpty()
                         ? QStringLiteral("NOTHING")
                         : QStringLiteral("UPDATE SET ") % assignments.join(QStringLiteral(", "));
        sql::exec(db, statement, values);
    });
}

QCoro::Task<int> ReplyLightRecordsTable::deleteRow(const QString& actorKey, const QString& tid,
                                                   const QString& pid) const
{
    return m_database.run([actorKey, tid, pid](QSqlDatabase& db) {
        QSqlQuery query = sql::exec(db,
                                    QStringLiteral("DELETE FROM reply_light_records "
                                                   "WHERE actor_key = ? AND tid = ? AND pid = ?"),
                                    {actorKey, tid, pid});
        // The three keys are unique together, so at most one row can match and the answer is 1 or
        // 0.
        return query.numRowsAffected();
    });
}
