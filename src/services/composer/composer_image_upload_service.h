#pragma once

#include "auth/bbs_community_cookie_bootstrap_service.h"
#include "models/composer/composer_attachment.h"
#include "utils/user_facing_exception.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

class AppHttpClient;
class AuthSessionManager;
class ComposerLocalFiles;

// An upload failed; the message is shown as it is.
class ComposerImageUploadException : public UserFacingException {
public:
    using UserFacingException::UserFacingException;
};

// The status and the body of one upload request.
struct ComposerImageUploadHttpResponse {
    int statusCode = 0;
    QString body;
};

// Uploads one composer picture and answers its attachment with the address the forum gave it.
class ComposerImageUploadService {
public:
    virtual ~ComposerImageUploadService() = default;
    virtual QCoro::Task<ComposerAttachment> uploadImage(ComposerAttachment attachment) = 0;
};

// Stands in where no upload can be made: every call fails.
class NoopComposerImageUploadService final : public ComposerImageUploadService {
public:
    QCoro::Task<ComposerAttachment> uploadImage(ComposerAttachment attachment) override;
};

// Sends the picture file as a one-part multipart form to the forum web site's upload, with the
// login cookies and the request token. The file is streamed, never read whole; the exchange has
// no overall deadline, but the client's transfer time-out ends one where nothing moves. The
// ids that go into the referer must be digits.
class VizuComposerImageUploadService final : public ComposerImageUploadService {
public:
    struct Options {
        // The topic of the thread being written ("788" on the thread composer).
        std::optional<QString> createThreadTopicId;
        // The thread a reply is written to.
        std::optional<QString> replyThreadId;
    };

    // The largest answer body read.
    static constexpr qint64 maxAnswerBytes = 256 * 1024;

    VizuComposerImageUploadService(AuthSessionManager& session, AppHttpClient& client,
                                   Options options, const ComposerLocalFiles& files);
    VizuComposerImageUploadService(AuthSessionManager& session, AppHttpClient& client,
                                   Options options = {});

    QCoro::Task<ComposerAttachment> uploadImage(ComposerAttachment attachment) override;

    QUrl uploadUrl() const;
    // Where the upload says it comes from: the reply page, the thread composer or the site root.
    // Throws ComposerImageUploadException when the reply's thread id is not digits; a topic id
    // that is not digits counts as none.
    QUrl uploadReferer() const;

    // The content type of a file name by its ending; "image/png" for any other.
    static QByteArray contentTypeFor(const QString& fileName);
    // A part header value: control characters become "_", then backslashes and double quotes
    // are escaped with a backslash.
    static QByteArray escapePartHeaderValue(const QString& value);
    // What comes before and after the file's bytes in the body.
    struct MultipartFrame {
        QByteArray head;
        QByteArray tail;
    };
    static MultipartFrame multipartFrame(const QByteArray& boundary, const QString& fieldName,
                                         const QString& fileName, const QByteArray& contentType);
    // The picture's address from a 200 answer; throws ComposerImageUploadException.
    static QString readAnswer(const ComposerImageUploadHttpResponse& response);

private:
    AuthSessionManager& m_session;
    AppHttpClient& m_client;
    const ComposerLocalFiles& m_files;
    BbsCommunityCookieBootstrapService m_bootstrap;
    std::optional<QString> m_replyThreadId;
    std::optional<QString> m_createThreadTopicId;
};
