#pragma once

#include "models/message/unread_message_badge_counts.h"

#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QString>

class AppHttpClient;

// The unread counts of the signed-in user: lights, followers and replies from the games API's
// unread schema, private messages from the user-space site's red dots. Both requests go out
// together; a status other than 200 throws HttpStatusException, a body of the wrong shape
// JsonFormatException, transport errors pass unchanged.
class UnreadMessageSchemaService {
public:
    static inline const QString schemaPath = QStringLiteral("bplapi/inmail/msg/v2/getSchema");

    explicit UnreadMessageSchemaService(AppHttpClient& client)
        : m_client(client)
    {}
    virtual ~UnreadMessageSchemaService() = default;

    // Throws std::invalid_argument for a blank puid.
    virtual QCoro::Task<UnreadMessageBadgeCounts> fetchUnreadMessageBadgeCounts(QString puid);

protected:
    AppHttpClient& m_client;
};

// The light, follow and reply counts of a schema answer (the private-message count stays 0).
UnreadMessageBadgeCounts parseUnreadMessageBadgeCountsFromBody(QByteArrayView body);
