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

// The forum did not answer in time: no byte moved for the transfer time-out, or the exchange
// outran its deadline. Its text is the sentence the user reads.
class HttpTimeoutException final : public HttpTransportException {
public:
    static inline const QString userMessage = QStringLiteral("论坛没有及时响应，请稍后重试");

    HttpTimeoutException()
        : HttpTransportException(userMessage)
    {}
};

// The request was called off on this side before its answer came: the client ended it
// (abortAll) or went away. Whoever waited no longer wants the answer: not a fault to show.
class HttpCancelledException final : public HttpTransportException {
public:
    HttpCancelledException()
        : HttpTransportException(QStringLiteral("The request was cancelled."))
    {}
};
