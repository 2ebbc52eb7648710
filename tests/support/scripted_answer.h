#pragma once

#include "fake_forum_server.h"
#include "fake_http_response.h"

#include <QByteArray>
#include <QString>

// Answers named in test tables:
// "json"    the body as JSON with the status,
// "text"    the body as plain text with the status,
// "garbage" bytes that are not HTTP,
// "cut"     a body cut short,
// "close"   the connection closed without an answer,
// "stall"   no answer at all (the client's transfer time-out ends the wait).
inline FakeHttpResponse scriptedAnswer(const QString& kind, const QByteArray& body = {},
                                       int status = 200)
{
    if (kind == QLatin1String("text")) {
        return FakeHttpResponse::text(body, status);
    }
    if (kind == QLatin1String("garbage")) {
        return FakeHttpResponse::garbage();
    }
    if (kind == QLatin1String("cut")) {
        return FakeHttpResponse::json(body.isEmpty() ? QByteArray("{\"status\":200}") : body)
            .cutBodyShort(4);
    }
    if (kind == QLatin1String("close")) {
        return FakeHttpResponse::closeWithoutAnswer();
    }
    if (kind == QLatin1String("stall")) {
        return FakeHttpResponse::stall();
    }
    return FakeHttpResponse::json(body, status);
}

// Answers the next matching request. The network layer sends a request again after a dropped
// connection, so answers that drop it stay in place for every later request to that path.
inline void queueScriptedAnswer(FakeForumServer& server, const QByteArray& method,
                                const QString& host, const QString& path, const QString& kind,
                                const QByteArray& body = {}, int status = 200)
{
    const FakeHttpResponse response = scriptedAnswer(kind, body, status);
    if (kind == QLatin1String("json") || kind == QLatin1String("text")) {
        server.queueResponses(method, host, path, response);
    } else {
        server.setResponse(method, host, path, response);
    }
}
