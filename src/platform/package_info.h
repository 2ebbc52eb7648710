#pragma once

#include <QString>

// What the program knows about its own package.
struct PackageInfo {
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;

    // Name and version of the running application, with the build number of this build.
    static PackageInfo current();
};
