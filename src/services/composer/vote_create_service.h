#pragma once

#include "models/composer/thread_vote_draft.h"
#include "utils/user_facing_exception.h"

#include <QCoro/QCoroTask>
#include <QString>

// Creating a poll failed. The message is shown as it is; isUserInputError says the user must
// change something, isRetryable that sending the same request again may succeed.
class VoteCreateException : public UserFacingException {
public:
    VoteCreateException(const QString& message, bool isUserInputError, bool isRetryable)
        : UserFacingException(message)
        , m_isUserInputError(isUserInputError)
        , m_isRetryable(isRetryable)
    {}

    bool isUserInputError() const { return m_isUserInputError; }
    bool isRetryable() const { return m_isRetryable; }

private:
    bool m_isUserInputError;
    bool m_isRetryable;
};

// A poll the forum created: its id (above 0) and the draft as it was sent, its option pictures
// carrying their uploaded addresses.
struct VoteCreationResult {
    qint64 voteId = 0;
    ThreadVoteDraft draft;
};

// Creates the poll of a post on the forum before the post that refers to it is published.
class VoteCreateService {
public:
    virtual ~VoteCreateService() = default;
    // Fails with VoteCreateException; other errors pass through.
    virtual QCoro::Task<VoteCreationResult> createVote(ThreadVoteDraft draft) = 0;
};

// Stands in where no poll can be created: every call fails at once with the message, neither a
// user-input error nor retryable.
class NoopVoteCreateService final : public VoteCreateService {
public:
    static inline const QString unconfiguredMessage = QStringLiteral("投票创建服务未配置。");

    explicit NoopVoteCreateService(QString message = unconfiguredMessage)
        : m_message(std::move(message))
    {}

    QCoro::Task<VoteCreationResult> createVote(ThreadVoteDraft draft) override;

    const QString& message() const { return m_message; }

private:
    QString m_message;
};
