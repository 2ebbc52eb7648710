#pragma once

#include "network/forum_endpoints.h"

#include <QNetworkAccessManager>

#include <memory>

// Builds the network managers of the program: no cookie jar that keeps anything, redirects
// left to the caller, and the development proxy when the endpoints name one.
class NetworkFactory {
public:
    static std::unique_ptr<QNetworkAccessManager> create(const ForumEndpoints& endpoints);
};
