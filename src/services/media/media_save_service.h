#pragma once

#include "services/media/media_save_rules.h"
#include "utils/user_facing_exception.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AppHttpClient;
class Clock;
class PlatformPaths;
class QFile;

// A file written by a save.
struct SavedMediaFile {
    // The full path, with the platform's separators.
    QString path;
};

// Why a save failed, in a sentence shown to the user as it is.
class MediaSaveException final : public UserFacingException {
public:
    using UserFacingException::UserFacingException;
};

namespace mediaSaveService {

inline const QString invalidAddressMessage = QStringLiteral("媒体地址无效，无法保存。");
inline const QString downloadFailedMessage = QStringLiteral("下载媒体失败，请稍后重试。");
inline const QString writeFailedMessage = QStringLiteral("保存媒体到本地失败。");
inline const QString defaultFolderUnavailableMessage = QStringLiteral("无法访问默认保存目录。");
inline const QString defaultDestinationLabel = QStringLiteral("默认下载目录");

// "下载媒体失败（HTTP <status>）。"
QString httpStatusMessage(int status);
// "无法访问保存目录：<folder>"
QString folderUnavailableMessage(const QString& folder);

// The save folder setting as the settings show it: trimmed, or "默认下载目录" when blank.
QString describeMediaSaveDestination(const std::optional<QString>& folder);

// Creates and opens a new file (never an existing one, nor through a link) under the first
// free name of uniqueFileCandidate(); a name taken meanwhile moves on to the next. Throws
// MediaSaveException when no file can be created.
std::unique_ptr<QFile> createUniqueFile(const QString& folder, const QString& name);

} // namespace mediaSaveService

// Downloads an image or a video into the folder the user chose, or the default download
// folder, under a safe and unique name. The download goes without the session's cookies and
// is written to the file as it arrives; a save that fails leaves no file behind. An address
// into the local network (isLocalNetworkHost) is refused before anything is sent, and so is a
// redirect there.
class MediaSaveService {
public:
    static constexpr int defaultStallTimeoutMs = 60'000;
    // Asks GIF addresses for the animation rather than a still preview.
    static inline const QByteArray gifAcceptHeader =
        QByteArrayLiteral("image/gif,image/*;q=0.8,*/*;q=0.5");

    explicit MediaSaveService(AppHttpClient& client);
    MediaSaveService(AppHttpClient& client, const PlatformPaths& paths, const Clock& clock);
    ~MediaSaveService();

    // Both answer the written file or throw MediaSaveException.
    QCoro::Task<SavedMediaFile> saveImage(std::optional<QString> folder, QString address);
    QCoro::Task<SavedMediaFile> saveVideo(std::optional<QString> folder, QString address);

    // How long a download may go without a byte arriving before it fails.
    void setStallTimeoutMs(int ms) { m_stallTimeoutMs = ms; }

    // The trimmed folder when it is not blank, else the default one; created with its missing
    // parents. Throws MediaSaveException when it cannot be.
    QString resolveTargetDirectory(const std::optional<QString>& folder) const;

private:
    QCoro::Task<SavedMediaFile> saveNetworkMedia(std::optional<QString> folder, SavedMediaType type,
                                                 QString address);

    // The given client's interceptors behind a refusal of the local network, for every hop.
    std::unique_ptr<AppHttpClient> m_client;
    const PlatformPaths& m_paths;
    const Clock& m_clock;
    int m_stallTimeoutMs = defaultStallTimeoutMs;
};
