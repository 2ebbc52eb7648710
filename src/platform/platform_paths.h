#pragma once

#include <QString>

// Folders the system names for the user; tests hand in their own.
class PlatformPaths {
public:
    virtual ~PlatformPaths() = default;

    // Where downloads go when the user chose no folder: "Downloads" below the folder named by
    // USERPROFILE on Windows, the user's download folder elsewhere, and the current directory
    // when neither is known. Joined with the platform's separator.
    virtual QString defaultDownloadFolder() const = 0;
    // The folder where the program keeps its own files (logs among them), not created here.
    virtual QString applicationDataFolder() const;

    // The paths of the running system.
    static const PlatformPaths& system();
};

class SystemPlatformPaths final : public PlatformPaths {
public:
    QString defaultDownloadFolder() const override;
};
