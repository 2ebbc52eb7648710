#include "app/app_session.h"

QCoro::Task<std::unique_ptr<AppSession>> AppSession::bootstrap(const ForumEndpoints& endpoints)
{
    auto session = std::make_unique<AppSession>();
    session->authSessionManager = std::make_unique<AuthSessionManager>();
    co_await session->authSessionManager->initialize();
    session->httpClient = AppHttpClient::withAuth(endpoints, session->authSessionManager.get());
    co_return session;
}
