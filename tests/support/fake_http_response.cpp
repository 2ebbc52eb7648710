/*
 * Builds scripted answers and turns them into wire bytes. The static factories set up a status,
 * body and content type or a misbehaviour, and the chained setters refine the same object.
 * toWire() then writes the head and body, working out the length itself. Delay, gate, Stall and
 * CloseWithoutAnswer are only recorded here: the sender has to act on them before it calls
 * toWire(), which would write an ordinary answer for them.
 */
#include "fake_http_response.h"

namespace {

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray standardReason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    default:
        // Keeps the reason phrase from being empty for a status not listed above.
        return "Status";
    }
}

// HTTP gives 1xx, 204 and 304 no body; toWire() then leaves out Content-Length as well.
bool bodyAllowed(int status)
{
    return status >= 200 && status != 204 && status != 304;
}

} // namespace

FakeHttpResponse::FakeHttpResponse(int status, QByteArray reason)
    : m_status(status)
    , m_reason(std::move(reason))
{}

// Writes compact JSON with the keys in insertion order. dump() throws when a string is not valid
// UTF-8.
FakeHttpResponse FakeHttpResponse::json(const nlohmann::ordered_json& value, int status)
{
    return json(QByteArray::fromStdString(value.dump()), status);
}

FakeHttpResponse FakeHttpResponse::json(const QByteArray& body, int status)
{
    return bytes(body, "application/json; charset=utf-8", status);
}

// A literal converts to both QByteArray and ordered_json, so this overload settles the choice: the
// text is sent as it stands, not as a quoted JSON string.
FakeHttpResponse FakeHttpResponse::json(const char* body, int status)
{
    return json(QByteArray(body), status);
}

FakeHttpResponse FakeHttpResponse::html(const char* body, int status)
{
    return html(QByteArray(body), status);
}

FakeHttpResponse FakeHttpResponse::text(const char* body, int status)
{
    return text(QByteArray(body), status);
}

FakeHttpResponse FakeHttpResponse::html(const QString& body, int status)
{
    return html(body.toUtf8(), status);
}

FakeHttpResponse FakeHttpResponse::html(const QByteArray& body, int status)
{
    return bytes(body, "text/html; charset=utf-8", status);
}

FakeHttpResponse FakeHttpResponse::text(const QString& body, int status)
{
    return text(body.toUtf8(), status);
}

FakeHttpResponse FakeHttpResponse::text(const QByteArray& body, int status)
{
    return bytes(body, "text/plain; charset=utf-8", status);
}

FakeHttpResponse FakeHttpResponse::bytes(const QByteArray& body, const QByteArray& contentType,
                                         int status)
{
    FakeHttpResponse response(status);
    response.setContentType(contentType).setBody(body);
    return response;
}

FakeHttpResponse FakeHttpResponse::redirect(const QByteArray& location, int status)
{
    FakeHttpResponse response(status);
    response.addHeader("Location", location);
    response.setContentType("text/plain; charset=utf-8").setBody("redirecting\n");
    return response;
}

FakeHttpResponse FakeHttpResponse::notFound()
{
    return text(QByteArrayLiteral("not found\n"), 404);
}

FakeHttpResponse FakeHttpResponse::stall()
{
    FakeHttpResponse response;
    response.m_behavior = Behavior::Stall;
    return response;
}

FakeHttpResponse FakeHttpResponse::garbage(const QByteArray& bytes)
{
    FakeHttpResponse response;
    response.m_behavior = Behavior::Garbage;
    response.m_garbage = bytes;
    return response;
}

FakeHttpResponse FakeHttpResponse::closeWithoutAnswer()
{
    FakeHttpResponse response;
    response.m_behavior = Behavior::CloseWithoutAnswer;
    return response;
}

// Leaving out the reason also clears an earlier custom one, so the standard phrase for the new
// status applies.
FakeHttpResponse& FakeHttpResponse::setStatus(int status, QByteArray reason)
{
    m_status = status;
    m_reason = std::move(reason);
    return *this;
}

FakeHttpResponse& FakeHttpResponse::addHeader(const QByteArray& name, const QByteArray& value)
{
    m_headers.append({name, value});
    return *this;
}

// The new header goes to the end of the list, whatever place the old one had.
FakeHttpResponse& FakeHttpResponse::setHeader(const QByteArray& name, const QByteArray& value)
{
    m_headers.removeIf([&](const FakeHttpHeader& header) { return sameName(header.first, name); });
    return addHeader(name, value);
}

// Adds rather than replaces, since each cookie needs a Set-Cookie line of its own.
FakeHttpResponse& FakeHttpResponse::addCookie(const QByteArray& setCookieLine)
{
    return addHeader("Set-Cookie", setCookieLine);
}

FakeHttpResponse& FakeHttpResponse::setContentType(const QByteArray& contentType)
{
    return setHeader("Content-Type", contentType);
}

FakeHttpResponse& FakeHttpResponse::setBody(const QByteArray& body)
{
    m_body = body;
    return *this;
}

FakeHttpResponse& FakeHttpResponse::setDelay(int milliseconds)
{
    m_delayMs = qMax(0, milliseconds);
    return *this;
}

// Copies of the response share the gate, so one release frees them all.
FakeHttpResponse& FakeHttpResponse::holdUntil(std::shared_ptr<FakeAnswerGate> gate)
{
    m_gate = std::move(gate);
    return *this;
}

// Replaces any behaviour set before, as there is just one behaviour per response.
FakeHttpResponse& FakeHttpResponse::cutBodyShort(qsizetype sentBytes)
{
    m_behavior = Behavior::CutBodyShort;
    m_cutAt = sentBytes;
    return *this;
}

QByteArray FakeHttpResponse::reasonPhrase() const
{
    return m_reason.isEmpty() ? standardReason(m_status) : m_reason;
}

QByteArray FakeHttpResponse::header(QByteArrayView name) const
{
    for (const FakeHttpHeader& header : m_headers) {
        if (sameName(header.first, name)) {
            return header.second;
        }
    }
    return {};
}

// Misbehaving answers decide by kind: Stall keeps the connection, the others end it. A normal
// answer closes only when its first Connection header lists "close".
bool FakeHttpResponse::closesConnection() const
{
    if (m_behavior != Behavior::Normal) {
        return m_behavior != Behavior::Stall;
    }
    for (const QByteArray& token : header("Connection").split(',')) {
        if (sameName(token.trimmed(), "close")) {
            return true;
        }
    }
    return false;
}

QByteArray FakeHttpResponse::toWire(bool keepAlive, bool withBody) const
{
    if (m_behavior == Behavior::Garbage) {
        return m_garbage;
    }
    QByteArray wire = "HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reasonPhrase() + "\r\n";
    bool hasConnection = false;
    for (const FakeHttpHeader& header : m_headers) {
        // A scripted length is dropped because the real one is written below; two could contradict
        // each other.
        if (sameName(header.first, "Content-Length")) {
            continue;
        }
        hasConnection = hasConnection || sameName(header.first, "Connection");
        wire += header.first + ": " + header.second + "\r\n";
    }
    if (bodyAllowed(m_status)) {
        // Announces the full body even when withBody is false or the body is cut, so the client
        // can tell that bytes are missing.
        wire += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
    }
    // A scripted Connection header wins over the keepAlive argument.
    if (!hasConnection) {
        wire += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    }
    wire += "\r\n";
    if (withBody && bodyAllowed(m_status)) {
        if (m_behavior == Behavior::CutBodyShort) {
            // Any negative cut means half. The bound holds back at least one byte of a non-empty
            // body: for 10 bytes, -1 sends 5 and 50 sends 9. An empty body sends nothing.
            const qsizetype cut = m_cutAt < 0 ? m_body.size() / 2 : m_cutAt;
            wire += m_body.first(qBound(qsizetype(0), cut, qMax(qsizetype(0), m_body.size() - 1)));
        } else {
            wire += m_body;
        }
    }
    return wire;
}
