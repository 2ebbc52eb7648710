#pragma once

#include "fake_http_request.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

class FakeAnswerGate;

// A scripted answer of the fake forum, including ways to misbehave.
class FakeHttpResponse {
public:
    enum class Behavior {
        Normal,
        Stall,              // keep the connection open, never answer
        CutBodyShort,       // announce the full length, send part, close
        Garbage,            // send bytes that are not HTTP, close
        CloseWithoutAnswer, // close right away
    };

    FakeHttpResponse() = default;
    explicit FakeHttpResponse(int status, QByteArray reason = {});

    static FakeHttpResponse json(const nlohmann::ordered_json& value, int status = 200);
    static FakeHttpResponse json(const QByteArray& body, int status = 200);
    static FakeHttpResponse json(const char* body, int status = 200);
    static FakeHttpResponse html(const QString& body, int status = 200);
    static FakeHttpResponse html(const QByteArray& body, int status = 200);
    static FakeHttpResponse html(const char* body, int status = 200);
    static FakeHttpResponse text(const QString& body, int status = 200);
    static FakeHttpResponse text(const QByteArray& body, int status = 200);
    static FakeHttpResponse text(const char* body, int status = 200);
    static FakeHttpResponse bytes(const QByteArray& body,
                                  const QByteArray& contentType = "application/octet-stream",
                                  int status = 200);
    static FakeHttpResponse redirect(const QByteArray& location, int status = 302);
    static FakeHttpResponse notFound();
    static FakeHttpResponse stall();
    static FakeHttpResponse garbage(const QByteArray& bytes = "\x01\x02 not http at all\r\n\r\n");
    static FakeHttpResponse closeWithoutAnswer();

    FakeHttpResponse& setStatus(int status, QByteArray reason = {});
    FakeHttpResponse& addHeader(const QByteArray& name, const QByteArray& value);
    // Replaces every header of that name.
    FakeHttpResponse& setHeader(const QByteArray& name, const QByteArray& value);
    FakeHttpResponse& addCookie(const QByteArray& setCookieLine);
    FakeHttpResponse& setContentType(const QByteArray& contentType);
    FakeHttpResponse& setBody(const QByteArray& body);
    // Waits this long before answering; for slowness only: to order answers, hold them.
    FakeHttpResponse& setDelay(int milliseconds);
    // Keeps the answer back until the gate is released (then any delay runs). The connection
    // stays open and reads no further request meanwhile.
    FakeHttpResponse& holdUntil(std::shared_ptr<FakeAnswerGate> gate);
    // Sends only the first bytes of the body; -1 sends half of it.
    FakeHttpResponse& cutBodyShort(qsizetype sentBytes = -1);

    int status() const { return m_status; }
    QByteArray reasonPhrase() const;
    const QList<FakeHttpHeader>& headers() const { return m_headers; }
    QByteArray header(QByteArrayView name) const;
    const QByteArray& body() const { return m_body; }
    int delay() const { return m_delayMs; }
    const std::shared_ptr<FakeAnswerGate>& gate() const { return m_gate; }
    Behavior behavior() const { return m_behavior; }
    const QByteArray& garbageBytes() const { return m_garbage; }
    bool closesConnection() const;

    // Status line, headers and the part of the body that goes on the wire.
    QByteArray toWire(bool keepAlive, bool withBody = true) const;

private:
    int m_status = 200;
    QByteArray m_reason;
    QList<FakeHttpHeader> m_headers;
    QByteArray m_body;
    int m_delayMs = 0;
    std::shared_ptr<FakeAnswerGate> m_gate;
    Behavior m_behavior = Behavior::Normal;
    qsizetype m_cutAt = -1;
    QByteArray m_garbage;
};
