#pragma once

#include "models/private_message/private_message_list.h"

#include <QCoro/QCoroTask>
#include <QUrl>

class AppHttpClient;

// Pages of the user's conversation list, from the forum user-space site: a POST of
// {"unreadList": 1 or 0, "page": {"pageNum", "pageSize": 10}}. Every failure is thrown: a
// status other than 200 as HttpStatusException "Failed to fetch private message list", a
// missing "data" as JsonFormatException "Invalid private message list payload", any other
// broken rule by its reader; transport errors unchanged. It keeps no state between calls.
class PrivateMessageListService {
public:
    static constexpr int pageSize = 10;

    explicit PrivateMessageListService(AppHttpClient& client);
    virtual ~PrivateMessageListService() = default;

    PrivateMessageListService(const PrivateMessageListService&) = delete;
    PrivateMessageListService& operator=(const PrivateMessageListService&) = delete;

    QUrl listUrl() const;
    static Json requestBody(qint64 page, bool unreadOnly);

    virtual QCoro::Task<PrivateMessageList> getList(qint64 page, bool unreadOnly);

private:
    AppHttpClient& m_client;
};
