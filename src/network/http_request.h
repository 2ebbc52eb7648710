#pragma once

#include "network/http_headers.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

struct HttpRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // When set, the body is `body`, then the bytes of this file, read while they go out, then
    // `bodyAfterFile`: a large upload is never held in memory. The file must not change size
    // while it is sent.
    std::optional<QString> bodyFile;
    QByteArray bodyAfterFile;
    // Limits of this request; unset takes the client's default (AppHttpClient).
    // The time allowed for the whole exchange, redirects included; noDeadline allows any time
    // (the transfer time-out still ends an exchange where nothing moves).
    std::optional<int> deadlineMs;
    static constexpr int noDeadline = -1;
    // The largest body read into memory; a streamed body goes to its sink instead.
    std::optional<qint64> maxBodyBytes;
    // The longest wait without a byte moving before the exchange fails.
    std::optional<int> transferTimeoutMs;
    // False keeps the session's cookies off this request and its redirect hops, also on forum
    // hosts (media downloads). Forum requests keep the default.
    bool withSession = true;

    static HttpRequest get(const QUrl& url, HttpHeaders headers = {});
    static HttpRequest post(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                            HttpHeaders headers = {});
};
