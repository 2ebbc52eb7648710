/*
 * Tests a cookie jar by sending one POST request with its cookies and judging the answer. The
 * client gets no interceptors, so the user agent and cookie headers are supplied by hand. A
 * transport failure and a rejected login both come out as false, so callers cannot tell them
 * apart.
 */
#include "auth/web_login_session_validator.h"

#include "auth/forum_cookie_rules.h"
#include "network/app_http_client.h"
#include "network/auth_interceptor.h"
#include "utils/json.h"
#include "utils/text_rules.h"

WebLoginSessionValidator::WebLoginSessionValidator(ForumEndpoints endpoints, const Clock& clock,
                                                   QObject* parent)
    : QObject(parent)
    , m_endpoints(std::move(endpoints))
    , m_clock(clock)
    , m_client(std::make_unique<AppHttpClient>(m_endpoints,
                                               std::vector<std::shared_ptr<RequestInterceptor>>{}))
{}

WebLoginSessionValidator::~WebLoginSessionValidator() = default;

QUrl WebLoginSessionValidator::validationUrl() const
{
    return m_endpoints.url(m_endpoints.userSpaceHost, validationPath);
}

void WebLoginSessionValidator::close()
{
    m_client->close();
}

// The jar is taken by value because the coroutine may suspend and outlive the caller's copy.
QCoro::Task<bool> WebLoginSessionValidator::validate(AuthCookieJar jar)
{
    const QUrl url = validationUrl();
    const QString cookie =
        forum_cookie_rules::cookieHeaderWithFallback(jar, url, m_endpoints, m_clock.now());
    // Without any cookie to send the login cannot be proven, so no request is made.
    if (text::trimmed(cookie).isEmpty()) {
        co_return false;
    }
    // Asks for the first page with a single entry, as the answer's shape matters here and not its
    // content.
    Json page = Json::object();
    page["pageNum"] = 1;
    page["pageSize"] = 1;
    Json body = Json::object();
    body["unreadList"] = 0;
    body["page"] = std::move(page);
    const HttpHeaders headers{
        {QByteArrayLiteral("user-agent"), AuthInterceptor::userAgent},
        {QByteArrayLiteral("cookie"), cookie.toUtf8()},
    };
    try {
        auto send = m_client->post(url, json::dump(body),
                                   QByteArrayLiteral("application/json;charset=UTF-8"), headers);
        const HttpResponse response = co_await std::move(send);
        if (response.statusCode != 200) {
            co_return false;
        }
        const Json answer = json::tryParse(response.body);
        co_return answer.is_object() && json::member(answer, "data").is_object();
    } catch (...) {
        // Swallows every exception, including those thrown while the request is being built or
        // awaited.
        co_return false;
    }
}
