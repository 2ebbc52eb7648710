#include "services/private_message/private_message_detail_service.h"

#include "network/app_http_client.h"
#include "services/private_message/private_message_service_helper.h"

PrivateMessageDetailService::PrivateMessageDetailService(AppHttpClient& client)
    : m_client(client)
{}

QUrl PrivateMessageDetailService::detailUrl() const
{
    const ForumEndpoints& endpoints = m_client.endpoints();
    return endpoints.url(endpoints.userSpaceHost,
                         QStringLiteral("/pcmapi/pc/space/v1/pm/getPmDetail"));
}

Json PrivateMessageDetailService::requestBody(qint64 page, qint64 puid)
{
    Json body = Json::object();
    body["fromPuid"] = puid;
    body["page"] = Json{{"pageNum", page}, {"pageSize", pageSize}};
    return body;
}

QCoro::Task<PrivateMessageDetail> PrivateMessageDetailService::getDetail(qint64 page, qint64 puid)
{
    auto posting = private_message_service_helper::postPrivateMessageData(
        requestBody(page, puid), m_client, QStringLiteral("Invalid private message detail payload"),
        QStringLiteral("Failed to fetch private message detail"), detailUrl());
    const Json data = co_await std::move(posting);
    co_return PrivateMessageDetail::fromJson(data);
}
