#pragma once

#include "services/composer/vote_create_service.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

class AppHttpClient;
class ComposerImageUploadService;

// Creates polls on the forum's API gateway: checks the draft (the first fault found is the
// message, a user-input error), uploads the pictures of a picture poll one after another
// (pictures that already have an address are not uploaded again), sends one creation request
// and reads its answer. A failure that may go away (nothing sent, a status other than 200, a
// body that is no JSON object, no usable poll id, a server message without a user-input
// marker) is sent once more with the API version "8.0.0", unless that is the version in use;
// the second answer is final.
class VizuVoteCreateService final : public VoteCreateService {
public:
    static inline const QString createVotePath = QStringLiteral("bbsintapi/vote/v1/createVote");
    static inline const QString fallbackApiVersion = QStringLiteral("8.0.0");
    static inline const QString sendFailedMessage = QStringLiteral("投票发送失败，请稍后再试。");
    static inline const QString malformedMessage =
        QStringLiteral("投票发送失败，服务端返回格式不正确。");
    static inline const QString missingIdMessage =
        QStringLiteral("投票发送失败，服务端未返回有效 voteId。");
    static inline const QString failedMessage = QStringLiteral("投票发送失败。");
    // The largest answer read.
    static constexpr qint64 maxAnswerBytes = 256 * 1024;

    // Both outlive the service.
    VizuVoteCreateService(AppHttpClient& client, ComposerImageUploadService& imageUpload);

    QCoro::Task<VoteCreationResult> createVote(ThreadVoteDraft draft) override;

    // Throws the first fault of the draft as a user-input VoteCreateException.
    static void validateDraft(const ThreadVoteDraft& draft);
    // The request body, keys in the forum's order.
    static QByteArray buildRequestBody(const ThreadVoteDraft& draft);
    // The poll id of an answer; throws VoteCreateException.
    static qint64 decodeAnswer(int statusCode, const QByteArray& body);
    // Whether a server message names something the user must change.
    static bool isUserInputFailureMessage(const QString& message);

    QUrl createVoteUrl(const std::optional<QString>& apiVersionOverride = std::nullopt) const;

private:
    QCoro::Task<ThreadVoteDraft> ensureImageAttachmentsReady(ThreadVoteDraft draft);
    QCoro::Task<qint64> createVoteOnce(ThreadVoteDraft draft,
                                       std::optional<QString> apiVersionOverride);

    AppHttpClient& m_client;
    ComposerImageUploadService& m_imageUpload;
};
