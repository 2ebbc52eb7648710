#include "services/vote/vote_crop_temp_file_service.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

QString VoteCropTempFileService::cropFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty()) {
        base = QDir::tempPath();
    }
    return QDir(base).filePath(folderName);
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
    if (!dir.exists() && !QDir().mkpath(folder)) {
        return 0;
    }
    int deleted = 0;
    const QDateTime limit = now.addSecs(-maxAgeSeconds);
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
        if (QFile::remove(entry.absoluteFilePath())) {
            ++deleted;
        }
    }
    return deleted;
}
