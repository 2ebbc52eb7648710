/*
 * Gathers the application's name and version from QCoreApplication and adds a build number fixed
 * at compile time.
 */
#include "platform/package_info.h"

#include <QCoreApplication>

PackageInfo PackageInfo::current()
{
    PackageInfo info;
    info.appName = QCoreApplication::applicationName();
    info.packageName = QStringLiteral("pelorand");
    info.version = QCoreApplication::applicationVersion();
    info.buildNumber = QStringLiteral(PELORAND_BUILD_NUMBER);
    return info;
}
