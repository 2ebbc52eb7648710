#pragma once

#include "utils/result.h"

#include <QCoro/QCoroTask>
#include <QString>

class AppHttpClient;

// Reports a thread or one of its replies to the forum.
class ThreadReportService {
public:
    static inline const QString invalidArgumentsText = QStringLiteral("举报参数异常，请稍后重试。");
    static inline const QString failureText = QStringLiteral("举报失败，请稍后重试。");

    explicit ThreadReportService(AppHttpClient& client)
        : m_client(client)
    {}

    // The success value is the forum's message, possibly empty.
    QCoro::Task<Result<QString>> reportThread(QString content, QString tid, QString topicId,
                                              QString type);
    QCoro::Task<Result<QString>> reportReply(QString content, QString pid, QString tid,
                                             QString topicId, QString type);

private:
    QCoro::Task<Result<QString>> report(QString content, QString pid, bool pidRequired, QString tid,
                                        QString topicId, QString type);

    AppHttpClient& m_client;
};
