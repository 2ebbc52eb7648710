#pragma once

#include "network/http_request.h"
#include "network/http_response.h"

#include <QCoro/QCoroTask>

// Sends a request and answers the complete response.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
};
