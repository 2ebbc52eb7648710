#pragma once

#include "network/request_interceptor.h"

// For clients that fetch what content names (pictures): refuses every hop, the first and each
// redirect, whose host is in the local network (see isLocalNetworkHost), failing the request
// with HttpTransportException before anything is sent.
class LocalNetworkRefusal final : public RequestInterceptor {
public:
    QCoro::Task<> onRequest(HttpRequest& request) override;
};
