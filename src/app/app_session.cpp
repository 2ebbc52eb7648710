/*
 * Builds the login manager, waits until it is initialized and only then creates the HTTP client
 * over it.
 */
#include "app/app_session.h"

#include "platform/secure_store.h"

QCoro::Task<std::unique_ptr<AppSession>>
AppSession::bootstrap(const ForumEndpoints& endpoints, std::shared_ptr<SecureStore> secureStore)
{
    auto session = std::make_unique<AppSession>();
    session->authSessionManager =
        std::make_unique<AuthSessionManager>(endpoints, std::move(secureStore));
    auto initialize = session->authSessionManager->initialize();
    co_await std::move(initialize);
    // The client gets a raw pointer; httpClient is declared after authSessionManager, so it is
    // destroyed first.
    session->httpClient = AppHttpClient::withAuth(endpoints, session->authSessionManager.get());
    co_return session;
}
