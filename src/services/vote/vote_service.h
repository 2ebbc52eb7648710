#pragma once

#include "models/vote/vote.h"
#include "utils/json.h"
#include "utils/user_facing_exception.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AppHttpClient;

// A vote or a withdrawal failed; the message is meant for the user.
class VoteActionException : public UserFacingException {
public:
    using UserFacingException::UserFacingException;
};

// Loads the polls embedded in posts, votes in them and withdraws votes. It keeps nothing but
// the client, so one instance serves every poll view at once.
class VoteService {
public:
    // On the API gateway.
    static inline const QString voteInfoPath = QStringLiteral("bbsintapi/vote/v1/getVoteInfo");
    static inline const QString voteInfoGatewayVersion = QStringLiteral("3");
    static inline const QString cancelVotePath = QStringLiteral("bbsintapi/vote/v1/cancelVote");
    // On the forum web site.
    static inline const QString votePath = QStringLiteral("/pcmapi/pc/bbs/v1/vote");

    static inline const QByteArray acceptHeader =
        QByteArrayLiteral("application/json, text/plain, */*");
    static inline const QByteArray contentType =
        QByteArrayLiteral("application/json;charset=UTF-8");

    static inline const QString invalidVoteText = QStringLiteral("投票信息无效，请刷新后重试。");
    static inline const QString noOptionText = QStringLiteral("请先选择投票选项。");
    static inline const QString voteFailureText = QStringLiteral("投票失败，请稍后重试。");
    static inline const QString cancelFailureText = QStringLiteral("取消投票失败，请稍后重试。");

    explicit VoteService(AppHttpClient& client);
    virtual ~VoteService();

    VoteService(const VoteService&) = delete;
    VoteService& operator=(const VoteService&) = delete;

    // The poll as the forum shows it to the current user. Fails with plain errors in English:
    // HttpStatusException for a status other than 200, std::runtime_error for a refusal, and
    // the transport, JSON and format errors as they come.
    virtual QCoro::Task<Vote> getVote(qint64 voteId);
    // Votes for the options with these sorts (those above 0, each once, in ascending order) and
    // answers the poll after the vote. Fails with VoteActionException.
    virtual QCoro::Task<Vote> voteFor(qint64 voteId, QList<qint64> sorts);
    // Withdraws the user's vote and answers the poll after it. Fails with VoteActionException.
    virtual QCoro::Task<Vote> cancelVote(qint64 voteId);

    // The failure text for an answer with this HTTP status: "投票失败，请稍后重试（502）。".
    static QString statusFailureText(const QString& failureText, int statusCode);

private:
    using SuccessTest = std::function<bool(const Json& answer)>;

    QCoro::Task<Vote> submitVoteAction(QByteArray body, QString failureText, SuccessTest succeeded,
                                       QUrl url);
    // The answer as a JSON object; anything else fails with the failure text.
    static Json decodeResponseBody(const QByteArray& body, const QString& failureText);
    QUrl voteUri();

    AppHttpClient& m_client;
    std::optional<QUrl> m_voteUri;
};
