/*
 * Keeps a bounded log file by reading it, adding one record and replacing it as a whole. Since
 * each write depends on what the previous one left, writes are chained through m_tail: a new one
 * waits for the tail and then becomes the tail itself. The file work runs on a worker thread that
 * gets copies of the paths, the record and the limit, and reports failure as a text which the
 * coroutine turns into an exception. One failed write reaches its own caller and does not stop the
 * chain.
 */
#include "services/thread/reply_page_locator_log_sink.h"

#include "platform/platform_paths.h"
#include "services/thread/reply_page_locator_log_sanitizer.h"
#include "utils/atomic_file.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace {

// Wraps a write so that waiting for it cannot throw. Without this, one failure would be rethrown
// in the next writeAfter and pass on down the queue.
QCoro::Task<> settle(SharedTask<void> task)
{
    try {
        co_await task;
    } catch (...) {
        // The writer that failed hears of it; the next one goes on.
    }
}

// Segments of a relative path written with either separator, empty ones dropped.
QStringList segmentsOf(const QString& relative)
{
    QString path = relative.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Joining segment by segment drops leading separators, so "/logs" ends up under the base; given
// whole, QDir would take it as an absolute path and ignore the base.
QString joinPath(const QString& base, const QString& relative)
{
    QString path = base;
    for (const QString& segment : segmentsOf(relative)) {
        path = QDir(path).filePath(segment);
    }
    return QDir::toNativeSeparators(path);
}

// Runs on a worker thread; answers an error text, empty on success.
QString writeLogFile(const QString& folder, const QString& filePath,
                     const ReplyPageLocatorLogRecord& record, int limit)
{
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot create the log folder");
    }
    const QFileInfo info(filePath);
    // Tested before exists(), which follows links and answers false for a link whose target is
    // missing; such a link would otherwise pass for a new file.
    if (info.isSymLink()) {
        return QStringLiteral("the log path is a symbolic link");
    }
    QString content;
    if (info.exists()) {
        if (!info.isFile()) {
            return QStringLiteral("the log path is not a file");
        }
        // For a larger file the content stays empty, so the rewritten log holds just the new
        // record.
        if (info.size() <= ReplyPageLocatorLogSink::maxReadBytes) {
            QFile file(filePath);
            if (!file.open(QIODevice::ReadOnly)) {
                return QStringLiteral("cannot read the log file: ") + file.errorString();
            }
            // The read has its own limit because the file can grow after its size was taken.
            content = QString::fromUtf8(file.read(ReplyPageLocatorLogSink::maxReadBytes));
        }
    }
    QList<ReplyPageLocatorLogRecord> records = ReplyPageLocatorLogSink::decodeFileContent(content);
    records.append(record);
    // The oldest records stand first and go first: with a limit of 300 and 300 records read,
    // appending makes 301 and one is erased from the front.
    if (records.size() > limit) {
        records.erase(records.begin(), records.begin() + (records.size() - limit));
    }
    if (const QString failure =
            atomic_file::write(filePath, ReplyPageLocatorLogSink::buildJsonLinesPayload(records));
        !failure.isEmpty()) {
        return QStringLiteral("cannot write the log file: ") + failure;
    }
    return QString();
}

} // namespace

// The root is looked up when a path is needed, not here, so a missing data folder makes a write
// fail and not the construction.
ReplyPageLocatorLogSink::ReplyPageLocatorLogSink()
    : ReplyPageLocatorLogSink(defaultRecordLimit, defaultRelativeDirectory, defaultFileName,
                              [] { return resolveDefaultRoot(PlatformPaths::system()); })
{}

// A limit below 1 becomes 1, so that trimming cannot remove the record just appended.
ReplyPageLocatorLogSink::ReplyPageLocatorLogSink(int recordLimit, QString relativeDirectory,
                                                 QString fileName, RootResolver rootResolver)
    : m_recordLimit(std::max(1, recordLimit))
    , m_relativeDirectory(std::move(relativeDirectory))
    , m_fileName(std::move(fileName))
    , m_rootResolver(std::move(rootResolver))
{}

QString ReplyPageLocatorLogSink::resolveDefaultRoot(const PlatformPaths& paths)
{
    const QString folder = paths.applicationDataFolder();
    if (folder.trimmed().isEmpty()) {
        throw std::runtime_error("No folder for the program's data is known.");
    }
    return folder;
}

QString ReplyPageLocatorLogSink::resolveLogDirectoryPath() const
{
    const QString root = m_rootResolver();
    return segmentsOf(m_relativeDirectory).isEmpty() ? QDir::toNativeSeparators(root)
                                                     : joinPath(root, m_relativeDirectory);
}

QString ReplyPageLocatorLogSink::resolveLogFilePath() const
{
    return joinPath(resolveLogDirectoryPath(), m_fileName);
}

// The tail is replaced before the co_await, so a call made while this write is pending queues
// behind it. The tail gets the settled form, while the caller awaits the write itself and so
// receives its exception. Nothing locks m_tail, so calls belong on one thread.
QCoro::Task<> ReplyPageLocatorLogSink::writeRecord(ReplyPageLocatorLogRecord record)
{
    const SharedTask<void> write(writeAfter(m_tail, std::move(record)));
    m_tail = SharedTask<void>(settle(write));
    co_await write;
}

QCoro::Task<> ReplyPageLocatorLogSink::writeAfter(SharedTask<void> previous,
                                                  ReplyPageLocatorLogRecord record)
{
    if (previous.isValid()) {
        co_await previous;
    }
    // Resolved after the wait and before the worker starts, so an exception from the root resolver
    // goes straight to this write's caller.
    const QString folder = resolveLogDirectoryPath();
    const QString filePath = joinPath(folder, m_fileName);
    const int limit = m_recordLimit;
    // The lambda captures values and not this object, so the worker shares no state with the sink.
    QFuture<QString> writing =
        QtConcurrent::run([folder, filePath, record = std::move(record), limit] {
            return writeLogFile(folder, filePath, record, limit);
        });
    const QString error = co_await writing;
    if (!error.isEmpty()) {
        throw std::runtime_error(error.toStdString());
    }
}

// Each line is parsed on its own, so a damaged or half-written line costs one record and not the
// rest of the log. Both kinds of line ending are accepted.
QList<ReplyPageLocatorLogRecord> ReplyPageLocatorLogSink::decodeFileContent(const QString& text)
{
    QList<ReplyPageLocatorLogRecord> records;
    if (text.trimmed().isEmpty()) {
        return records;
    }
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    for (const QString& rawLine : text.split(lineBreak)) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        const Json value = json::tryParse(line.toUtf8());
        if (value.is_discarded()) {
            continue;
        }
        if (auto record = ReplyPageLocatorLogRecord::fromJson(value)) {
            records.append(std::move(*record));
        }
    }
    return records;
}

// Records read back from the file are sanitised again together with the new one. Each has to stay
// on a single line, because decodeFileContent splits at line breaks.
QByteArray
ReplyPageLocatorLogSink::buildJsonLinesPayload(const QList<ReplyPageLocatorLogRecord>& records)
{
    QByteArray payload;
    for (const ReplyPageLocatorLogRecord& record : records) {
        if (!payload.isEmpty()) {
            payload += '\n';
        }
        payload += json::dump(replyLocateLog::sanitizeRecord(record).toJson());
    }
    return payload;
}
