#pragma once

#include <QList>
#include <QPair>
#include <QString>

class AppHttpClient;

// A cursor-paged mention feed of the forum's user space: one endpoint, fixed query parameters.
class MentionFeedService {
public:
    using QueryParameters = QList<QPair<QString, QString>>;

    MentionFeedService(QString endpointName, QueryParameters fixedParameters, AppHttpClient& client)
        : m_endpointName(std::move(endpointName))
        , m_fixedParameters(std::move(fixedParameters))
        , m_client(client)
    {}
    virtual ~MentionFeedService() = default;

    const QString& endpointName() const { return m_endpointName; }
    const QueryParameters& fixedParameters() const { return m_fixedParameters; }

protected:
    QString m_endpointName;
    QueryParameters m_fixedParameters;
    AppHttpClient& m_client;
};

// Replies to and mentions of the user.
class MentionReplyService final : public MentionFeedService {
public:
    explicit MentionReplyService(AppHttpClient& client)
        : MentionFeedService(QStringLiteral("getMentionedRemindList"), {}, client)
    {}
};

// Lights on the user's replies.
class MentionLightService final : public MentionFeedService {
public:
    explicit MentionLightService(AppHttpClient& client)
        : MentionFeedService(QStringLiteral("getLightRemindList"),
                             {{QStringLiteral("plat"), QStringLiteral("2")}}, client)
    {}
};
