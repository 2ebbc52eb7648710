#include "data/local/app_database_migration.h"

#include "data/local/database_exception.h"
#include "data/local/reply_light_records_table.h"
#include "data/local/sql_exec.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

void createIndexes(const QSqlDatabase& database)
{
    for (const QString& statement : ReplyLightRecordsTable::createIndexStatements()) {
        sql::exec(database, statement);
    }
}

} // namespace

void AppDatabaseMigration::migrate(const QSqlDatabase& database) const
{
    const int from = userVersion(database);
    if (from >= schemaVersion) {
        return;
    }
    // This copy is a second handle to the same connection; it is needed because transaction(),
    // commit() and rollback() are not const.
    QSqlDatabase db = database;
    if (!db.transaction()) {
        throw DatabaseException(QStringLiteral("Failed to begin the schema migration: ") %
                                db.lastError().text());
    }
    try {
        // SQLite reports 0 for a file in which user_version was never set, so 0 stands for a
        // database without tables.
        if (from == 0) {
            onCreate(db);
        } else {
            onUpgrade(db, from, schemaVersion);
        }
        // PRAGMA takes no bound values; the version is our own constant.
        sql::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
        if (!db.commit()) {
            throw DatabaseException(QStringLiteral("Failed to commit the schema migration: ") %
                                    db.lastError().text());
        }
    } catch (...) {
        db.rollback();
        throw;
    }
}

void AppDatabaseMigration::onCreate(const QSqlDatabase& database) const
{
    sql::exec(database, ReplyLightRecordsTable::createTableStatement());
    createIndexes(database);
}

// The index statements carry IF NOT EXISTS, so running them on a file that already has the indexes
// changes nothing.
void AppDatabaseMigration::onUpgrade(const QSqlDatabase& database, int from, int to) const
{
    Q_UNUSED(from)
    Q_UNUSED(to)
    createIndexes(database);
}

int AppDatabaseMigration::userVersion(const QSqlDatabase& database)
{
    QSqlQuery query = sql::exec(database, QStringLiteral("PRAGMA user_version"));
    if (!query.next()) {
        throw DatabaseException(QStringLiteral("Failed to read the schema version"));
    }
    return query.value(0).toInt();
}
