#pragma once

#include "data/local/app_database_migration.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

// The SQLite connection of one AppDatabase. Lives on the database's worker thread and is only
// used there.
class DatabaseConnection final : public QObject {
public:
    DatabaseConnection(QString filePath, QString connectionName);
    ~DatabaseConnection() override;

    // The open, migrated connection; opens the file and migrates it on first use. Throws
    // DatabaseException on failure; the next call tries again.
    QSqlDatabase& database();

    // Closes the connection and drops its registration.
    void close();

private:
    QString m_filePath;
    QString m_connectionName;
    AppDatabaseMigration m_migration;
    QSqlDatabase m_database;
};
