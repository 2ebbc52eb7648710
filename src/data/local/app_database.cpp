/*
 * Owns the worker thread and the database connection living on it. Callers use run(), which wraps
 * a job and passes it to post(); post() queues it to the connection's thread, where the event loop
 * executes jobs in order. The destructor uses the same queue to close the connection last.
 */
#include "data/local/app_database.h"

#include "data/local/database_connection.h"
#include "data/local/reply_light_record_dao.h"
#include "data/local/reply_light_records_table.h"

#include <QDir>
#include <QPromise>
#include <QStandardPaths>

#include <atomic>

namespace {

QString nextConnectionName()
{
    // Qt keeps connection names in a process-wide registry, where a repeated name replaces the
    // earlier connection, so each database takes a fresh number.
    static std::atomic<int> counter{0};
    return QStringLiteral("pelorand_local_%1").arg(counter.fetch_add(1));
}

} // namespace

QString AppDatabase::defaultFilePath()
{
    return filePathIn(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString AppDatabase::filePathIn(const QString& documents, const QString& appData)
{
    QString folder = QDir::homePath();
    // The first usable candidate wins: an empty documents path with an app-data path of /a gives
    // /a/pelorand_local.sqlite.
    for (const QString& candidate : {documents, appData}) {
        if (!candidate.isEmpty() && QDir::isAbsolutePath(candidate)) {
            folder = candidate;
            break;
        }
    }
    return QDir(folder).filePath(QStringLiteral("pelorand_local.sqlite"));
}

AppDatabase::AppDatabase(QString filePath)
    : m_filePath(std::move(filePath))
    , m_connection(std::make_unique<DatabaseConnection>(m_filePath, nextConnectionName()))
{
    m_thread.setObjectName(QStringLiteral("pelorand-database"));
    // Queued calls run on the thread their target object belongs to, so this move is what sends
    // the jobs to the worker.
    m_connection->moveToThread(&m_thread);
    m_thread.start();
}

AppDatabase::~AppDatabase()
{
    // Queued behind every statement posted so far, so none of them is dropped.
    DatabaseConnection* connection = m_connection.get();
    // Closing happens on the worker because a Qt SQL connection may be used only by the thread
    // that created it. The join must come before the reset, or the object could vanish under a
    // running job.
    QMetaObject::invokeMethod(
        connection,
        [connection] {
            connection->close();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread.join();
    m_connection.reset();
}

ReplyLightRecordsTable& AppDatabase::replyLightRecords()
{
    if (!m_replyLightRecords) {
        m_replyLightRecords = std::make_unique<ReplyLightRecordsTable>(*this);
    }
    return *m_replyLightRecords;
}

ReplyLightRecordDao& AppDatabase::replyLightRecordDao()
{
    if (!m_replyLightRecordDao) {
        m_replyLightRecordDao = std::make_unique<ReplyLightRecordDao>(replyLightRecords());
    }
    return *m_replyLightRecordDao;
}

QFuture<void> AppDatabase::post(std::function<void(QSqlDatabase&)> job,
                                std::function<void(std::exception_ptr)> onError)
{
    // An unfinished promise that is dropped still finishes its future, so no caller hangs.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    DatabaseConnection* connection = m_connection.get();
    QMetaObject::invokeMethod(
        connection,
        [connection, promise, job = std::move(job), onError = std::move(onError)] {
            // database() is called inside the try, so a failure to open the file reaches onError
            // like an error from the job. onError runs on the worker before finish(), so run()
            // finds the error stored once its wait ends.
            try {
                job(connection->database());
            } catch (...) {
                onError(std::current_exception());
            }
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}
