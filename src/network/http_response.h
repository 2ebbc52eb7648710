#pragma once

#include "network/http_headers.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <stdexcept>

struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
    // Where the answer came from, after redirects.
    QUrl url;

    bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
    // The body decoded by the charset of its Content-Type, UTF-8 when none is named.
    QString text() const;
};

// No HTTP answer arrived: connection failure, time-out, a body cut short, too many redirects.
class HttpTransportException : public std::runtime_error {
public:
    explicit HttpTransportException(const QString& message)
        : std::runtime_error(message.toStdString())
    {}
};
