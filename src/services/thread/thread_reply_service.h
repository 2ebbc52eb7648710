#pragma once

#include "models/thread/thread_reply_page.h"
#include "utils/user_facing_exception.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

class AppHttpClient;
struct ForumEndpoints;

// The forum refused a page of sub-replies; the message is shown as it is.
class ThreadReplyLoadException : public UserFacingException {
public:
    using UserFacingException::UserFacingException;
};

// Pages of the sub-replies of one reply, from the forum web site's reply API.
class ThreadReplyService {
public:
    static inline const QString defaultFailureMessage = QStringLiteral("加载回复列表失败。");

    explicit ThreadReplyService(AppHttpClient& client);
    virtual ~ThreadReplyService();

    ThreadReplyService(const ThreadReplyService&) = delete;
    ThreadReplyService& operator=(const ThreadReplyService&) = delete;

    // Throws ThreadReplyLoadException for a bad status or a refusal, and lets transport,
    // JSON and format errors through.
    virtual QCoro::Task<ThreadReplyPage> getReplyPage(QString pid, QString tid, int page = 1);

    // "/api/v2/reply/reply?tid=..&pid=..[&page=..]" on the forum web site.
    static QUrl buildReplyPageUri(const ForumEndpoints& endpoints, const QString& pid,
                                  const QString& tid, int page);

protected:
    AppHttpClient& m_client;
};
