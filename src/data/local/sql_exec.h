#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace sql {

// Prepares the statement, binds the values to its "?" placeholders in order and runs it.
// Throws DatabaseException with the driver's text when preparing or running fails.
QSqlQuery exec(const QSqlDatabase& database, const QString& statement,
               const QVariantList& values = {});

} // namespace sql
