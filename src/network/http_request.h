#pragma once

#include "network/http_headers.h"

#include <QByteArray>
#include <QUrl>

struct HttpRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    HttpHeaders headers;
    QByteArray body;

    static HttpRequest get(const QUrl& url, HttpHeaders headers = {});
    static HttpRequest post(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                            HttpHeaders headers = {});
};
