#pragma once

#include "network/http_request.h"

#include <QCoro/QCoroTask>

// Runs before each request is sent and may change it, its headers above all.
class RequestInterceptor {
public:
    virtual ~RequestInterceptor() = default;
    virtual QCoro::Task<> onRequest(HttpRequest& request) = 0;
};
