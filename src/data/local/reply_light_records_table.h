#pragma once

#include "data/local/reply_light_record.h"
#include "data/local/reply_light_records_companion.h"

#include <QCoro/QCoroTask>
#include <QLatin1String>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class AppDatabase;

// The table reply_light_records: its schema and its row statements, run on the database worker.
class ReplyLightRecordsTable {
public:
    static constexpr QLatin1String tableName{"reply_light_records"};
    static constexpr QLatin1String idColumn{"id"};
    static constexpr QLatin1String actorKeyColumn{"actor_key"};
    static constexpr QLatin1String tidColumn{"tid"};
    static constexpr QLatin1String pidColumn{"pid"};
    static constexpr QLatin1String createdAtMsColumn{"created_at_ms"};
    static constexpr QLatin1String updatedAtMsColumn{"updated_at_ms"};

    // Pids bound in one statement; well under SQLite's limit of bound variables.
    static constexpr qsizetype maxPidsPerStatement = 500;

    static QString createTableStatement();
    // Both indexes, each created only if missing.
    static QStringList createIndexStatements();

    explicit ReplyLightRecordsTable(AppDatabase& database);

    // The rows of one actor, most recently updated first.
    QCoro::Task<QList<ReplyLightRecord>> selectByActor(const QString& actorKey) const;

    // The pids among the given ones that have a row for the actor and thread.
    QCoro::Task<QSet<QString>> selectPids(const QString& actorKey, const QString& tid,
                                          const QStringList& pids) const;

    // Inserts the row (every column but id required); when a row with the same
    // (actor_key, tid, pid) exists, sets the columns of onConflict on it instead, or leaves it
    // as it is when onConflict is empty.
    QCoro::Task<> insertOrUpdate(const ReplyLightRecordsCompanion& row,
                                 const ReplyLightRecordsCompanion& onConflict) const;

    // Deletes the row with these keys; answers the number of rows deleted.
    QCoro::Task<int> deleteRow(const QString& actorKey, const QString& tid,
                               const QString& pid) const;

private:
    AppDatabase& m_database;
};
