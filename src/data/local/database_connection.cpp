/*
 * Opens the SQLite file on demand and hands out a connection only after its schema has been
 * migrated. database() checks the calling thread, returns an open connection at once, and
 * otherwise registers, opens and migrates it in that order. close() undoes the registration, after
 * which database() can start over.
 */
#include "data/local/database_connection.h"

#include "data/local/database_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QThread>

#include <utility>

DatabaseConnection::DatabaseConnection(QString filePath, QString connectionName)
    : m_filePath(std::move(filePath))
    , m_connectionName(std::move(connectionName))
{}

DatabaseConnection::~DatabaseConnection() = default;

QSqlDatabase& DatabaseConnection::database()
{
    if (QThread::currentThread() != thread()) {
        throw DatabaseException(
            QStringLiteral("The local database was used off its worker thread"));
    }
    if (m_database.isOpen()) {
        return m_database;
    }
    // The registration survives a failed open, so a retry reuses it instead of adding the same
    // connection name twice.
    if (!m_database.isValid()) {
        m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        if (!m_database.isValid()) {
            throw DatabaseException(QStringLiteral("The SQLite driver is not available"));
        }
        m_database.setDatabaseName(m_filePath);
    }
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw DatabaseException(QStringLiteral("Failed to create the folder ") % folder);
    }
    if (!m_database.open()) {
        throw DatabaseException(QStringLiteral("Failed to open the local database: ") %
                                m_database.lastError().text());
    }
    try {
        m_migration.migrate(m_database);
    } catch (...) {
        // Closing makes isOpen() false; otherwise the next call would return this connection
        // without its migration.
        m_database.close();
        throw;
    }
    return m_database;
}

void DatabaseConnection::close()
{
    if (!m_database.isValid()) {
        return;
    }
    m_database.close();
    // The member must let go of the connection first, because Qt warns about removing one that a
    // QSqlDatabase still refers to.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}
