#pragma once

#include "auth/bbs_community_cookie_bootstrap_service.h"
#include "models/composer/composer_normalized_rich_text_document.h"
#include "models/composer/thread_draft.h"
#include "models/composer/thread_publish_options.h"
#include "utils/json.h"
#include "utils/user_facing_exception.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

class AppHttpClient;
class AuthSessionManager;
struct HttpResponse;

// The sentence shown after a successful publish.
struct ComposerSubmissionReceipt {
    QString message;
};

// Publishing a thread or an edit failed; the message is shown as it is.
class ThreadPublishException : public UserFacingException {
public:
    using UserFacingException::UserFacingException;
};

// Sending a reply (or checking its video against the upload limit) failed.
class ReplyPublishException : public UserFacingException {
public:
    using UserFacingException::UserFacingException;
};

// Publishes what the compose screens write. The thread composer only publishes threads through
// it and the reply sheet only replies; the other call of each implementation always fails.
class ThreadPublishService {
public:
    virtual ~ThreadPublishService() = default;
    virtual QCoro::Task<ComposerSubmissionReceipt>
    publishRichTextThread(RichTextThreadDraft draft, ThreadPublishOptions options) = 0;
    virtual QCoro::Task<ComposerSubmissionReceipt> publishReply(ReplyDraft draft) = 0;
};

// Stands in for a thread publisher that cannot be built: every call fails with the message.
class UnavailableThreadPublishService final : public ThreadPublishService {
public:
    explicit UnavailableThreadPublishService(QString message)
        : m_message(std::move(message))
    {}
    QCoro::Task<ComposerSubmissionReceipt> publishRichTextThread(RichTextThreadDraft,
                                                                 ThreadPublishOptions) override;
    QCoro::Task<ComposerSubmissionReceipt> publishReply(ReplyDraft) override;

private:
    QString m_message;
};

// Stands in for a reply publisher that cannot be built: every call fails with the message.
class UnavailableReplyPublishService final : public ThreadPublishService {
public:
    explicit UnavailableReplyPublishService(QString message)
        : m_message(std::move(message))
    {}
    QCoro::Task<ComposerSubmissionReceipt> publishRichTextThread(RichTextThreadDraft,
                                                                 ThreadPublishOptions) override;
    QCoro::Task<ComposerSubmissionReceipt> publishReply(ReplyDraft) override;

private:
    QString m_message;
};

// Sends new threads and edits of the user's threads to the forum web site with the login
// cookies and the request token. The body goes in the forum's three forms, all written from
// one normalized document: post HTML, web-editor HTML and the JSON v3 document. The write has no
// overall deadline (a forum that stores the thread and answers late must not be reported as failed
// and sent twice); the client's transfer time-out still ends a dead connection. Nothing is retried.
class VizuThreadPublishService final : public ThreadPublishService {
public:
    VizuThreadPublishService(AppHttpClient& client, AuthSessionManager& session);

    QCoro::Task<ComposerSubmissionReceipt>
    publishRichTextThread(RichTextThreadDraft draft, ThreadPublishOptions options) override;
    QCoro::Task<ComposerSubmissionReceipt> publishReply(ReplyDraft) override;

    // The receipt or the failure of a write's answer.
    static ComposerSubmissionReceipt readAnswer(const HttpResponse& response, bool editMode);

private:
    AppHttpClient& m_client;
    AuthSessionManager& m_session;
    BbsCommunityCookieBootstrapService m_bootstrap;
};

// Sends replies to one thread, quoting at most one reply. A reply with a video first has the
// video checked against the account's upload limit.
class VizuReplyPublishService final : public ThreadPublishService {
public:
    VizuReplyPublishService(AuthSessionManager& session, AppHttpClient& client,
                            std::optional<QString> quotedReplyId, const QString& threadId);

    QCoro::Task<ComposerSubmissionReceipt> publishRichTextThread(RichTextThreadDraft,
                                                                 ThreadPublishOptions) override;
    QCoro::Task<ComposerSubmissionReceipt> publishReply(ReplyDraft draft) override;

    // The receipt or the failure of a reply's answer.
    static ComposerSubmissionReceipt readAnswer(const HttpResponse& response);

    // What the account may upload; both maxima are above 0.
    struct VideoUploadLimit {
        qint64 videoTimeMaxSeconds = 0;
        bool uploadPrivilege = false;
        qint64 uploadVideoMaxMegabytes = 0;
    };
    // The limit from the check's answer; throws ReplyPublishException.
    static VideoUploadLimit readUploadLimit(const HttpResponse& response);
    // Throws ReplyPublishException when the video breaks the limit; one exactly at it passes.
    static void checkVideoWithinLimit(const ComposerAttachment& video,
                                      const VideoUploadLimit& limit);

private:
    QCoro::Task<> ensureVideoWithinUploadLimit(const ComposerAttachment& video,
                                               const QString& cookieHeader);

    AuthSessionManager& m_session;
    AppHttpClient& m_client;
    BbsCommunityCookieBootstrapService m_bootstrap;
    std::optional<QString> m_quotedReplyId;
    QString m_threadId;
    std::optional<QUrl> m_checkUploadLimitUrl;
};

namespace thread_publish_service {

// A reply body's post HTML in the web-editor dialect the forum takes for replies: adjacent
// paragraphs merged, blocks separated by line feeds, polls as spans. A blank input gives "";
// an input whose export is blank, or that cannot be exported, is given back unchanged.
QString formatReplySubmitContent(const QString& html);

} // namespace thread_publish_service
