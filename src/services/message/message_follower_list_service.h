#pragma once

#include "models/message/message_follower_list.h"

#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

class AppHttpClient;

// The reminders of the users who recently started following the signed-in user, a page at a
// time from the forum games API. A status other than 200 throws HttpStatusException, a body of
// the wrong shape JsonFormatException (a body that is not JSON the JSON layer's error),
// transport errors pass unchanged.
class MessageFollowerListService {
public:
    static inline const QString listPath =
        QStringLiteral("bplapi/inmail/msg/v1/getBuddyRemindList");

    explicit MessageFollowerListService(AppHttpClient& client)
        : m_client(client)
    {}
    virtual ~MessageFollowerListService() = default;

    MessageFollowerListService(const MessageFollowerListService&) = delete;
    MessageFollowerListService& operator=(const MessageFollowerListService&) = delete;

    // The page's address: the query "plat" = 1, "pageStr" = the trimmed cursor (empty for the
    // first page) and "puid" = the trimmed puid, in this order.
    QUrl listUrl(const std::optional<QString>& cursor, const QString& puid) const;

    // Throws std::invalid_argument for a blank puid, before any request.
    virtual QCoro::Task<MessageFollowerList> fetchList(std::optional<QString> cursor, QString puid);

protected:
    AppHttpClient& m_client;
};

// One answer: "status" and "code", when present, must read as 200 and as 1 or 200; the page
// is read from "result", else "data", else the root. Throws JsonFormatException.
MessageFollowerList parseMessageFollowerListFromBody(QByteArrayView body);
