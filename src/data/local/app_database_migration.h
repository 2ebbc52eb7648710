#pragma once

#include <QSqlDatabase>

// The schema steps of the local database, keyed by SQLite's user_version.
class AppDatabaseMigration {
public:
    static constexpr int schemaVersion = 1;

    // Brings an open database to schemaVersion in one transaction; a file of a newer version is
    // left as it is. Throws DatabaseException and rolls back on failure.
    void migrate(const QSqlDatabase& database) const;

    // A new database file: the table, then both indexes.
    void onCreate(const QSqlDatabase& database) const;
    // An older schema version: both indexes.
    void onUpgrade(const QSqlDatabase& database, int from, int to) const;

    static int userVersion(const QSqlDatabase& database);
};
