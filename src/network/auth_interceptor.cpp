#include "network/auth_interceptor.h"

#include "utils/text_rules.h"

const QByteArray AuthInterceptor::userAgent = QByteArrayLiteral(
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/144.0.0.0 Safari/537.36");

AuthInterceptor::AuthInterceptor(ForumEndpoints endpoints, const CookieHeaderSource* source)
    : m_endpoints(std::move(endpoints))
    , m_source(source)
{}

QCoro::Task<> AuthInterceptor::onRequest(HttpRequest& request)
{
    request.headers.set(QByteArrayLiteral("user-agent"), userAgent);
    // The session only ever goes to forum hosts over the forum's scheme, and only to requests
    // that want it.
    if (request.withSession && m_source && m_endpoints.isForumUrl(request.url)) {
        const QString cookie = text::trimmed(m_source->getCookieHeaderForUriSync(request.url));
        if (!cookie.isEmpty()) {
            request.headers.set(QByteArrayLiteral("cookie"), cookie.toUtf8());
        }
    }
    co_return;
}
