/*
 * Runs one statement and turns Qt's false results into exceptions, so callers can read the
 * returned query without checking for errors first.
 */
#include "data/local/sql_exec.h"

#include "data/local/database_exception.h"

#include <QSqlError>

namespace sql {

namespace {

[[noreturn]] void fail(const QString& step, const QSqlError& error)
{
    // Both texts are filled in by one arg() call, so a "%1" inside the driver's message is left as
    // it is.
    throw DatabaseException(
        QStringLiteral("Failed to %1 SQL statement: %2").arg(step, error.text()));
}

} // namespace

QSqlQuery exec(const QSqlDatabase& database, const QString& statement, const QVariantList& values)
{
    QSqlQuery query(database);
    // Has to be set before the query runs; callers can then only step ahead with next(), and rows
    // already read need not be cached.
    query.setForwardOnly(true);
    if (!query.prepare(statement)) {
        fail(QStringLiteral("prepare"), query.lastError());
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        fail(QStringLiteral("run"), query.lastError());
    }
    return query;
}

} // namespace sql
