#pragma once

#include "network/cookie_header_source.h"
#include "network/forum_endpoints.h"
#include "network/request_interceptor.h"

#include <QByteArray>

// Stamps the fixed browser user agent on every request and the session's cookies on every
// forum request that does not opt out (HttpRequest::withSession).
class AuthInterceptor final : public RequestInterceptor {
public:
    static const QByteArray userAgent;

    explicit AuthInterceptor(ForumEndpoints endpoints, const CookieHeaderSource* source = nullptr);

    void setCookieHeaderSource(const CookieHeaderSource* source) { m_source = source; }

    QCoro::Task<> onRequest(HttpRequest& request) override;

private:
    ForumEndpoints m_endpoints;
    const CookieHeaderSource* m_source;
};
