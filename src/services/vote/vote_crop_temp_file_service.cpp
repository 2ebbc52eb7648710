/*
 * Hands out paths for temporary crop files and removes the files again, either by path or by age.
 * Callers ask for a path, write the file themselves and later pass the path back for deletion;
 * crops that never come back are left to the sweep. The asynchronous methods run the file work
 * through QtConcurrent and swallow its errors, while removeCropFile and sweep do the same work on
 * the calling thread. The folder on disk is the one thing these methods share.
 */
#include "services/vote/vote_crop_temp_file_service.h"

#include "utils/text_rules.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <stdexcept>

namespace {

// Gives both path styles one form, so that splitting at "/" and testing for a leading "//" work
// for either.
QString normalizedPath(const QString& path)
{
    QString result = text::trimmed(path);
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

// "//server/share/..." or "\\server\share\...", including the "//?/" and "//./" device forms.
bool isUncPath(const QString& normalized)
{
    return normalized.startsWith(QLatin1String("//"));
}

// A scheme of two letters or more ("file:", "http:"); a drive letter ("C:") is no scheme.
bool hasUrlScheme(const QString& normalized)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    return scheme.match(normalized).hasMatch();
}

} // namespace

QString VoteCropTempFileService::cropFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty()) {
        base = QDir::tempPath();
    }
    return QDir(base).filePath(folderName);
}

QString VoteCropTempFileService::createTempCropFile()
{
    return createTempCropFile(cropFolder());
}

QString VoteCropTempFileService::createTempCropFile(const QString& folder)
{
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error("the crop folder cannot be created");
    }
    const QDir dir(folder);
    qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    QString path;
    // The number goes up by one after each try: if 1000 is taken, 1001 is next. The link test is
    // needed because exists() follows links and answers false for one whose target is gone.
    do {
        path = dir.filePath(filePrefix + QString::number(micros++) + QStringLiteral(".png"));
    } while (QFileInfo::exists(path) || QFileInfo(path).isSymLink());
    return path;
}

QString VoteCropTempFileService::croppedImageName(const QString& pickedName)
{
    QString name = text::trimmed(pickedName);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a "/" lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name.
    QString segment = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    // "C:\pics\cat.jpg" gives "cat-square.png" and ".hidden" gives ".hidden-square.png". A name
    // ending in "/" has an empty last segment and takes the default.
    if (dot > 0) {
        segment.truncate(dot);
    } else if (segment.isEmpty()) {
        segment = QStringLiteral("vote-image");
    }
    return segment + QStringLiteral("-square.png");
}

bool VoteCropTempFileService::isManagedCropPath(const QString& path)
{
    const QString normalized = normalizedPath(path);
    if (normalized.isEmpty()) {
        return false;
    }
    const QStringList segments = normalized.split(QLatin1Char('/'));
    // Looks at the last two segments alone: "vote-crop/vote-crop-1.png" passes, whereas a bare
    // "vote-crop-1.png" has no folder and fails. Case matters.
    return segments.size() >= 2 && segments.at(segments.size() - 2) == folderName &&
           segments.last().startsWith(filePrefix);
}

// Goes from text tests to file system tests, and false covers both a refused path and a deletion
// that failed.
bool VoteCropTempFileService::removeCropFile(const QString& folder, const QString& path)
{
    if (!isManagedCropPath(path)) {
        return false;
    }
    const QString normalized = normalizedPath(path);
    // Stands before the first file system query, so a path on a network share is turned down
    // without contacting it.
    if (isUncPath(normalized) || hasUrlScheme(normalized)) {
        return false;
    }
    const QFileInfo file(normalized);
    // isFile() follows links and would accept a link to a file, hence the separate link and
    // junction tests.
    if (!file.isAbsolute() || file.isSymLink() || file.isJunction() || !file.isFile()) {
        return false;
    }
    // The file's own folder, links in it resolved, must be the crop folder itself.
    const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString cropRoot = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath() is empty for something that does not exist. Without the first test, two
    // empty results would count as equal.
    if (parent.isEmpty() || parent != cropRoot) {
        return false;
    }
    return QFile::remove(file.absoluteFilePath());
}

QCoro::Task<> VoteCropTempFileService::deleteFile(QString path)
{
    return deleteFiles(cropFolder(), QStringList{path});
}

QCoro::Task<> VoteCropTempFileService::deleteFiles(QStringList paths)
{
    return deleteFiles(cropFolder(), std::move(paths));
}

QCoro::Task<> VoteCropTempFileService::deleteFiles(QString folder, QStringList paths)
{
    QStringList unique;
    for (const QString& path : std::as_const(paths)) {
        // Trimming comes before the comparison, so " a.png" and "a.png" count as one path; the
        // first occurrence sets the order.
        const QString trimmedPath = text::trimmed(path);
        if (!trimmedPath.isEmpty() && !unique.contains(trimmedPath)) {
            unique.append(trimmedPath);
        }
    }
    if (unique.isEmpty()) {
        co_return;
    }
    try {
        // The worker gets its own copies of the folder and list. Results are ignored, so one
        // refused path does not stop the rest.
        QFuture<void> future = QtConcurrent::run([folder, unique] {
            for (const QString& path : unique) {
                removeCropFile(folder, path);
            }
        });
        co_await future;
    } catch (...) {
        // A crop left behind is swept later; nothing to report.
    }
}

QCoro::Task<> VoteCropTempFileService::cleanupExpiredFiles()
{
    co_await cleanupExpiredFiles(cropFolder(), QDateTime::currentDateTimeUtc());
}

QCoro::Task<> VoteCropTempFileService::cleanupExpiredFiles(QString folder, QDateTime now)
{
    try {
        QFuture<int> future = QtConcurrent::run([folder, now] { return sweep(folder, now); });
        co_await future;
    } catch (...) {
        // Left-over crops only cost disk space; nothing to report.
    }
}

int VoteCropTempFileService::sweep(const QString& folder, const QDateTime& now)
{
    QDir dir(folder);
    // A missing folder is created here as well; if that fails there is nothing to sweep.
    if (!dir.exists() && !QDir().mkpath(folder)) {
        return 0;
    }
    int deleted = 0;
    // Crops modified before this moment go. The comparison below keeps one that is exactly 72
    // hours old, and also one whose time cannot be read.
    const QDateTime limit = now.addSecs(-maxAgeSeconds);
    // Lists the folder's direct entries without descending into subfolders; hidden and system
    // files are included so that they can expire too.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Links are never followed, and only our own crops are touched.
        if (entry.isSymLink() || !entry.isFile() || !entry.fileName().startsWith(filePrefix)) {
            continue;
        }
        const QDateTime modified = entry.lastModified();
        if (!modified.isValid() || modified >= limit) {
            continue;
        }
        // A file that cannot be deleted is left out of the count, and the sweep moves on.
        if (QFile::remove(entry.absoluteFilePath())) {
            ++deleted;
        }
    }
    return deleted;
}
