#pragma once

#include "services/composer/thread_video_upload_service.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The signing service answered code "481": the channel's signing value is stale.
class InvalidVideoUploadSignatureException final : public ThreadVideoUploadException {
public:
    InvalidVideoUploadSignatureException()
        : ThreadVideoUploadException(QStringLiteral("视频上传签名失效。"))
    {}
};

// Temporary object-storage credentials of one upload. The secret and the token serve the one
// PUT and are never shown, logged or stored.
struct HssTemporaryCredentials {
    QString accessKey;
    QString secretKey;
    QString token;
    QString bucket;
    QString region;
    QString objectKey;
};

// What a credentials answer gives: the address of a file the signing service already holds,
// and the credentials (present only when all six texts are).
struct HssCredentialsPayload {
    std::optional<QString> fileSrc;
    std::optional<HssTemporaryCredentials> credentials;
};

// Readers of the answers of the video upload road; each reads untrusted text once, bounded by
// the JSON reader's depth limit.
namespace videoUploadAnswers {

inline const QString kCredentialsBadFormat = QStringLiteral("视频上传凭证返回格式不正确。");

// Throws ThreadVideoUploadException with the credentials sentences, or
// InvalidVideoUploadSignatureException for code "481".
HssCredentialsPayload readCredentials(int status, const QByteArray& body);
// The file's address from the status report, or none; throws with the status sentences.
std::optional<QString> readUploadStatus(int status, const QByteArray& body);
// The signed preview address, or none for anything but a well-formed grant.
std::optional<QString> readVideoAuth(int status, const QByteArray& body);
// The <Code> of an object-storage error answer when it is a plain code (letters, digits, ".",
// "_" and "-", at most 64), else none: the rest of such an answer is never shown.
std::optional<QString> objectStorageErrorCode(const QByteArray& body);

} // namespace videoUploadAnswers
