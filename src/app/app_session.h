#pragma once

#include "auth/auth_session_manager.h"
#include "network/app_http_client.h"

#include <QCoro/QCoroTask>

#include <memory>

class SecureStore;

// The login cookie owner and the one HTTP client that sends with them.
struct AppSession {
    std::unique_ptr<AuthSessionManager> authSessionManager;
    std::unique_ptr<AppHttpClient> httpClient;

    // Reads the stored login from the secure store, then builds the client over it.
    static QCoro::Task<std::unique_ptr<AppSession>>
    bootstrap(const ForumEndpoints& endpoints, std::shared_ptr<SecureStore> secureStore);
};
