/*
 * Builds GET and POST requests; whatever is not passed in keeps the defaults of HttpRequest, such
 * as the session and the client's limits.
 */
#include "network/http_request.h"

HttpRequest HttpRequest::get(const QUrl& url, HttpHeaders headers)
{
    HttpRequest request;
    request.url = url;
    request.headers = std::move(headers);
    return request;
}

HttpRequest HttpRequest::post(const QUrl& url, const QByteArray& body,
                              const QByteArray& contentType, HttpHeaders headers)
{
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = url;
    request.headers = std::move(headers);
    // Set after the caller's headers are in place, so contentType replaces any they carried.
    request.headers.set(QByteArrayLiteral("content-type"), contentType);
    request.body = body;
    return request;
}
