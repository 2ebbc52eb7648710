#pragma once

#include "models/thread/reply_page_locator_log_models.h"
#include "utils/shared_task.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>

class PlatformPaths;

// Appends finished locate traces to the jump log "reply_page_locator.jsonl" (one sanitised
// JSON record a line, the newest last), keeping the last records up to the limit. Writes run
// one at a time in the order they were asked for, off the UI thread; each rereads, trims and
// rewrites the whole file through atomic_file::write. A symbolic link at the file's path is
// refused, never followed.
class ReplyPageLocatorLogSink {
public:
    static constexpr int defaultRecordLimit = 300;
    // A larger file is not ours to read: it is replaced.
    static constexpr qint64 maxReadBytes = 32 * 1024 * 1024;
    static inline const QString defaultRelativeDirectory = QStringLiteral("logs");
    static inline const QString defaultFileName = QStringLiteral("reply_page_locator.jsonl");

    // The folder the relative directory is taken from; throws std::runtime_error when there is
    // none.
    using RootResolver = std::function<QString()>;

    ReplyPageLocatorLogSink();
    ReplyPageLocatorLogSink(int recordLimit, QString relativeDirectory, QString fileName,
                            RootResolver rootResolver);

    // Fails (throws) when the folder cannot be resolved or the file cannot be written.
    QCoro::Task<> writeRecord(ReplyPageLocatorLogRecord record);
    // The folder that holds the log, not created here.
    QString resolveLogDirectoryPath() const;
    QString resolveLogFilePath() const;

    // The program's data folder.
    static QString resolveDefaultRoot(const PlatformPaths& paths);

    // The lines of a log file read back; lines that are not records are dropped.
    static QList<ReplyPageLocatorLogRecord> decodeFileContent(const QString& text);
    // Every record sanitised, one JSON line each, joined by "\n" without a final newline.
    static QByteArray buildJsonLinesPayload(const QList<ReplyPageLocatorLogRecord>& records);

private:
    QCoro::Task<> writeAfter(SharedTask<void> previous, ReplyPageLocatorLogRecord record);

    int m_recordLimit;
    QString m_relativeDirectory;
    QString m_fileName;
    RootResolver m_rootResolver;
    SharedTask<void> m_tail;
};
