#pragma once

#include "models/private_message/private_message_detail.h"

#include <QCoro/QCoroTask>
#include <QUrl>

class AppHttpClient;

// Pages of one conversation, newest first, from the forum user-space site: a POST of
// {"fromPuid": the other user, "page": {"pageNum", "pageSize": 10}}. Every failure is thrown:
// a status other than 200 as HttpStatusException "Failed to fetch private message detail", a
// missing "data" as JsonFormatException "Invalid private message detail payload", any other
// broken rule by its reader; transport errors unchanged. It keeps no state between calls.
class PrivateMessageDetailService {
public:
    static constexpr int pageSize = 10;

    explicit PrivateMessageDetailService(AppHttpClient& client);
    virtual ~PrivateMessageDetailService() = default;

    PrivateMessageDetailService(const PrivateMessageDetailService&) = delete;
    PrivateMessageDetailService& operator=(const PrivateMessageDetailService&) = delete;

    QUrl detailUrl() const;
    static Json requestBody(qint64 page, qint64 puid);

    virtual QCoro::Task<PrivateMessageDetail> getDetail(qint64 page, qint64 puid);

private:
    AppHttpClient& m_client;
};
