#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

// Temporary square crops of poll pictures live in one folder of their own.
class VoteCropTempFileService {
public:
    static inline const QString folderName = QStringLiteral("vote-crop");
    static inline const QString filePrefix = QStringLiteral("vote-crop-");
    static constexpr qint64 maxAgeSeconds = 259'200;

    // "vote-crop" in the cache folder, or in the temporary folder without one.
    static QString cropFolder();

    // Deletes crops older than 72 hours, off the UI thread. Never fails.
    static QCoro::Task<> cleanupExpiredFiles();
    static QCoro::Task<> cleanupExpiredFiles(QString folder, QDateTime now);

    // The synchronous sweep; answers how many files were deleted.
    static int sweep(const QString& folder, const QDateTime& now);
};
