#pragma once

#include "network/http_response.h"
#include "network/request_interceptor.h"

// A hop of a request went to a host in the local network and was refused before it was sent.
class LocalNetworkRefusedException final : public HttpTransportException {
public:
    LocalNetworkRefusedException()
        : HttpTransportException(QStringLiteral("Refused a request into the local network."))
    {}
};

// For clients that fetch what content names (pictures): refuses every hop, the first and each
// redirect, whose host is in the local network (see isLocalNetworkHost), failing the request
// with LocalNetworkRefusedException before anything is sent.
class LocalNetworkRefusal final : public RequestInterceptor {
public:
    QCoro::Task<> onRequest(HttpRequest& request) override;
};
