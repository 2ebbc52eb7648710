#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Temporary square crops of poll pictures live in one folder of their own.
class VoteCropTempFileService {
public:
    static inline const QString folderName = QStringLiteral("vote-crop");
    static inline const QString filePrefix = QStringLiteral("vote-crop-");
    static constexpr qint64 maxAgeSeconds = 259'200;

    // "vote-crop" in the cache folder, or in the temporary folder without one.
    static QString cropFolder();

    // A new crop file's path in the folder ("vote-crop-" + microseconds since the epoch +
    // ".png", a later microsecond when that name is taken); the folder is created with its
    // parents when missing, the file itself is not. Throws std::runtime_error when the folder
    // cannot be made.
    static QString createTempCropFile();
    static QString createTempCropFile(const QString& folder);

    // The name of a square crop of a picture of this name: the last segment of the trimmed name
    // ("\" read as "/") without its extension (a name whose only "." comes first keeps it),
    // "vote-image" when blank, followed by "-square.png".
    static QString croppedImageName(const QString& pickedName);

    // Whether the path reads as a crop of ours: trimmed and with "\" read as "/", its folder is
    // named "vote-crop" and its file name begins with "vote-crop-". A text test only; a null or
    // blank path is none. It tells which pictures a poll owns, not which files may be deleted.
    static bool isManagedCropPath(const QString& path);

    // Deletes the crop at the path, off the UI thread. Only a regular file that lies directly
    // in cropFolder() and passes isManagedCropPath() is deleted: both sides are compared as
    // canonical paths, a link is never followed or removed, and a UNC path or a URL is left
    // alone, whatever it names. Never fails.
    static QCoro::Task<> deleteFile(QString path);
    // Trims the paths, drops blank ones and repeats, and deletes them one after another as
    // deleteFile() does.
    static QCoro::Task<> deleteFiles(QStringList paths);
    static QCoro::Task<> deleteFiles(QString folder, QStringList paths);

    // The synchronous deletion of one path, held to the given crop folder; answers whether a
    // file was deleted.
    static bool removeCropFile(const QString& folder, const QString& path);

    // Deletes crops older than 72 hours, off the UI thread. Never fails.
    static QCoro::Task<> cleanupExpiredFiles();
    static QCoro::Task<> cleanupExpiredFiles(QString folder, QDateTime now);

    // The synchronous sweep; answers how many files were deleted.
    static int sweep(const QString& folder, const QDateTime& now);
};
