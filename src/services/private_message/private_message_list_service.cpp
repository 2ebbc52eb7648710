#include "services/private_message/private_message_list_service.h"

#include "network/app_http_client.h"
#include "services/private_message/private_message_service_helper.h"

PrivateMessageListService::PrivateMessageListService(AppHttpClient& client)
    : m_client(client)
{}

QUrl PrivateMessageListService::listUrl() const
{
    const ForumEndpoints& endpoints = m_client.endpoints();
    return endpoints.url(endpoints.userSpaceHost,
                         QStringLiteral("/pcmapi/pc/space/v1/pm/getPmList"));
}

Json PrivateMessageListService::requestBody(qint64 page, bool unreadOnly)
{
    Json body = Json::object();
    body["unreadList"] = unreadOnly ? 1 : 0;
    body["page"] = Json{{"pageNum", page}, {"pageSize", pageSize}};
    return body;
}

QCoro::Task<PrivateMessageList> PrivateMessageListService::getList(qint64 page, bool unreadOnly)
{
    auto posting = private_message_service_helper::postPrivateMessageData(
        requestBody(page, unreadOnly), m_client,
        QStringLiteral("Invalid private message list payload"),
        QStringLiteral("Failed to fetch private message list"), listUrl());
    const Json data = co_await std::move(posting);
    co_return PrivateMessageList::fromJson(data);
}
