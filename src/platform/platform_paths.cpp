/*
 * Works out the user's folders afresh on each call from the environment and QStandardPaths; no
 * folder is created.
 */
#include "platform/platform_paths.h"

#include <QDir>
#include <QStandardPaths>
#include <QtGlobal>

const PlatformPaths& PlatformPaths::system()
{
    // Built on the first call and then shared; C++ makes this set-up thread-safe.
    static const SystemPlatformPaths paths;
    return paths;
}

QString PlatformPaths::applicationDataFolder() const
{
    return QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

QString SystemPlatformPaths::defaultDownloadFolder() const
{
#ifdef Q_OS_WIN
    const QString profile = qEnvironmentVariable("USERPROFILE");
    if (!profile.isEmpty()) {
        return QDir::toNativeSeparators(QDir(profile).filePath(QStringLiteral("Downloads")));
    }
#else
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty()) {
        return QDir::toNativeSeparators(downloads);
    }
#endif
    // Without a known folder, the working directory at the time of the call serves.
    return QDir::toNativeSeparators(QDir::currentPath());
}
