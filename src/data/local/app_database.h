#pragma once

#include "data/local/database_exception.h"
#include "utils/joined_thread.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QSqlDatabase>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

class DatabaseConnection;
class ReplyLightRecordDao;
class ReplyLightRecordsTable;

// The program's local SQLite database. Every statement runs on one worker thread that owns the
// connection; the file is opened (and created with its schema) by the first statement.
class AppDatabase final {
public:
    // "pelorand_local.sqlite" in the user's documents folder.
    static QString defaultFilePath();
    // The file in the documents folder, else in the program's app-data folder, else in the
    // home folder: always an absolute path, never one relative to the working folder.
    static QString filePathIn(const QString& documents, const QString& appData);

    explicit AppDatabase(QString filePath = defaultFilePath());
    // Runs the statements already queued, then closes the connection on the worker.
    ~AppDatabase();
    Q_DISABLE_COPY_MOVE(AppDatabase)

    const QString& filePath() const { return m_filePath; }

    ReplyLightRecordsTable& replyLightRecords();
    // Created on first use and kept.
    ReplyLightRecordDao& replyLightRecordDao();

    // Runs job(connection) on the worker, after the statements queued before it, and hands its
    // result (or what it threw, or a failure to open the file) back to the awaiting caller.
    template <typename F>
    auto run(F job) -> QCoro::Task<std::invoke_result_t<F&, QSqlDatabase&>>;

private:
    QFuture<void> post(std::function<void(QSqlDatabase&)> job,
                       std::function<void(std::exception_ptr)> onError);

    QString m_filePath;
    JoinedThread m_thread;
    std::unique_ptr<DatabaseConnection> m_connection;
    std::unique_ptr<ReplyLightRecordsTable> m_replyLightRecords;
    std::unique_ptr<ReplyLightRecordDao> m_replyLightRecordDao;
};

template <typename F>
auto AppDatabase::run(F job) -> QCoro::Task<std::invoke_result_t<F&, QSqlDatabase&>>
{
    using R = std::invoke_result_t<F&, QSqlDatabase&>;
    using Stored = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    struct Outcome {
        std::optional<Stored> value;
        std::exception_ptr error;
    };
    const auto outcome = std::make_shared<Outcome>();
    QFuture<void> done = post(
        [outcome, job = std::move(job)](QSqlDatabase& db) mutable {
            if constexpr (std::is_void_v<R>) {
                job(db);
                outcome->value.emplace();
            } else {
                outcome->value.emplace(job(db));
            }
        },
        [outcome](std::exception_ptr error) { outcome->error = std::move(error); });
    co_await done;
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    if (!outcome->value) {
        throw DatabaseException(QStringLiteral("The local database was closed"));
    }
    if constexpr (!std::is_void_v<R>) {
        co_return std::move(*outcome->value);
    }
}
