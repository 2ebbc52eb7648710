/*
 * Turns a byte stream into HTTP/1.x requests, however the bytes are split. feed() only appends to
 * a buffer; parse() runs the current stage over it until a request is whole, the input is refused
 * or more bytes are needed. A head leads to a body of known length, to chunks, or straight to
 * Ready. After Ready, parse() reads nothing more until takeRequest() resets the stage, so the
 * bytes of a following request wait in the buffer.
 */
#include "fake_http_parser.h"

namespace {

constexpr qsizetype MaxMethodLength = 32;
constexpr qsizetype MaxChunkLine = 1024;

bool isTokenChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) {
        return false;
    }
    return !QByteArrayView("\"(),/:;<=>?@[\\]{}").contains(c);
}

bool isToken(QByteArrayView bytes)
{
    return !bytes.isEmpty() && std::all_of(bytes.begin(), bytes.end(), isTokenChar);
}

bool hasToken(const QList<QByteArray>& values, QByteArrayView token)
{
    for (const QByteArray& value : values) {
        for (const QByteArray& part : value.split(',')) {
            if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
    }
    return false;
}

// At most 18 digits: 999999999999999999 still fits a signed 64-bit integer, so the later
// toLongLong() cannot overflow.
bool isDigits(QByteArrayView bytes)
{
    return !bytes.isEmpty() && bytes.size() <= 18 &&
           std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

void FakeHttpParser::feed(const QByteArray& bytes)
{
    m_buffer += bytes;
}

FakeHttpParser::State FakeHttpParser::parse()
{
    while (m_state == State::NeedMore) {
        const qsizetype before = m_buffer.size();
        const Stage stage = m_stage;
        State state = State::NeedMore;
        switch (m_stage) {
        case Stage::Head:
            state = parseHead();
            break;
        case Stage::Body:
            state = parseBody();
            break;
        default:
            state = parseChunks();
            break;
        }
        if (state != State::NeedMore) {
            return m_state = state;
        }
        // The size matters as well as the stage: a trailer line is consumed without leaving its
        // stage, and the loop must go on to the line after it.
        if (m_stage == stage && m_buffer.size() == before) {
            break;
        }
    }
    return m_state;
}

// Leaves the buffer alone, and keepAlive() keeps describing the taken request until the next head
// is parsed.
FakeHttpRequest FakeHttpParser::takeRequest()
{
    FakeHttpRequest request = std::move(m_request);
    m_request = {};
    m_stage = Stage::Head;
    m_state = State::NeedMore;
    return request;
}

// Leaves the state at Failed, which parse() then returns without reading on. The bool helpers call
// this and return false, so their callers hand on m_state.
FakeHttpParser::State FakeHttpParser::fail(int status, QByteArray message)
{
    m_errorStatus = status;
    m_errorMessage = std::move(message);
    m_keepAlive = false;
    m_buffer.clear();
    return m_state = State::Failed;
}

// Takes one line off the front, ending at LF with an optional CR. The result counts the
// terminator, so an empty line gives 1 or 2 and only a missing LF gives -1.
qsizetype FakeHttpParser::takeLine(QByteArray& line)
{
    const qsizetype newline = m_buffer.indexOf('\n');
    if (newline < 0) {
        return -1;
    }
    line = m_buffer.first(newline);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    m_buffer.remove(0, newline + 1);
    return newline + 1;
}

// Checks a first word that may be incomplete, so binary input fails at once instead of waiting for
// a line end: a TLS handshake starts with 0x16, which is no token character.
bool FakeHttpParser::looksLikeHttp() const
{
    qsizetype i = 0;
    while (i < m_buffer.size() && (m_buffer[i] == '\r' || m_buffer[i] == '\n')) {
        ++i;
    }
    const qsizetype start = i;
    for (; i < m_buffer.size() && m_buffer[i] != ' '; ++i) {
        if (!isTokenChar(m_buffer[i]) || i - start >= MaxMethodLength) {
            return false;
        }
    }
    return true;
}

// Removes nothing from the buffer until the blank line has arrived, so each call scans the head
// from its start.
FakeHttpParser::State FakeHttpParser::parseHead()
{
    if (!looksLikeHttp()) {
        return fail(400, "malformed request line");
    }
    QList<QByteArray> lines;
    qsizetype end = -1;
    for (qsizetype pos = 0; pos < m_buffer.size();) {
        const qsizetype newline = m_buffer.indexOf('\n', pos);
        if (newline < 0) {
            break;
        }
        QByteArray line = m_buffer.sliced(pos, newline - pos);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        pos = newline + 1;
        if (pos > MaxHeadSize) {
            return fail(431, "request head too large");
        }
        // A blank line ends the head only after a request line; earlier ones are skipped but count
        // towards the size limit.
        if (!line.isEmpty()) {
            lines.append(line);
        } else if (!lines.isEmpty()) {
            end = pos;
            break;
        }
    }
    if (end < 0) {
        if (m_buffer.size() > MaxHeadSize) {
            return fail(431, "request head too large");
        }
        return State::NeedMore;
    }
    m_buffer.remove(0, end);

    if (!parseRequestLine(lines.takeFirst())) {
        return m_state;
    }
    if (lines.size() > MaxHeaderCount) {
        return fail(431, "too many header fields");
    }
    for (const QByteArray& line : std::as_const(lines)) {
        const qsizetype colon = line.indexOf(':');
        // Refuses a missing colon or an empty name, and through isToken() also "Host : a" and
        // continuation lines that start with a space.
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon))) {
            return fail(400, "malformed header field");
        }
        m_request.headers.append({line.first(colon), line.sliced(colon + 1).trimmed()});
    }

    const QList<QByteArray> connection =
        m_request.headerValues("Connection") + m_request.headerValues("Proxy-Connection");
    if (m_request.version == "HTTP/1.0") {
        m_keepAlive = hasToken(connection, "keep-alive");
    } else {
        m_keepAlive = !hasToken(connection, "close");
    }

    if (!resolveTarget()) {
        return m_state;
    }

    // Checked before Content-Length, which is not read for a chunked request. A list such as
    // "gzip, chunked" is refused because only chunks can be unwrapped here.
    if (m_request.hasHeader("Transfer-Encoding")) {
        const QByteArray codings = m_request.headerValues("Transfer-Encoding").join(',');
        if (codings.trimmed().compare("chunked", Qt::CaseInsensitive) != 0) {
            return fail(501, "unsupported transfer coding");
        }
        m_stage = Stage::ChunkSize;
        return State::NeedMore;
    }
    const QList<QByteArray> lengths = m_request.headerValues("Content-Length");
    if (lengths.isEmpty()) {
        return State::Ready;
    }
    // Repeated lengths pass only when identical: 5 and 5 is read as 5, while 5 and 6 gives 400.
    for (const QByteArray& length : lengths) {
        if (!isDigits(length) || length != lengths.first()) {
            return fail(400, "bad content length");
        }
    }
    m_bodyRemaining = lengths.first().toLongLong();
    if (m_bodyRemaining > m_maxBodySize) {
        return fail(413, "request body too large");
    }
    if (m_bodyRemaining == 0) {
        return State::Ready;
    }
    m_stage = Stage::Body;
    return State::NeedMore;
}

bool FakeHttpParser::parseRequestLine(const QByteArray& line)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty()) {
        fail(400, "malformed request line");
        return false;
    }
    for (char c : parts[1]) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            fail(400, "malformed request target");
            return false;
        }
    }
    const QByteArray& version = parts[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        // HTTP/2.0 has the eight characters of a version and gives 505; HTTP/2 has six and gives
        // 400.
        const bool looksVersioned = version.startsWith("HTTP/") && version.size() == 8;
        fail(looksVersioned ? 505 : 400, "unsupported protocol version");
        return false;
    }
    m_request.method = parts[0];
    m_request.target = parts[1];
    m_request.version = version;
    return true;
}

bool FakeHttpParser::resolveTarget()
{
    const QByteArray& target = m_request.target;
    if (m_request.method == "CONNECT") {
        fail(405, "tunnels are not supported");
        return false;
    }
    const QByteArray hostHeader = m_request.header("Host");
    QUrl url;
    if (target.startsWith('/') || target == "*") {
        if (hostHeader.isEmpty() && m_request.version == "HTTP/1.1") {
            fail(400, "missing Host header");
            return false;
        }
        // The host is pasted into a URL below, where one of these characters would turn part of it
        // into a path, query, fragment or user name.
        if (hostHeader.contains('/') || hostHeader.contains('?') || hostHeader.contains('#') ||
            hostHeader.contains('@')) {
            fail(400, "bad Host header");
            return false;
        }
        // The URL needs a path, so * borrows / here; the request's own path is set back to *
        // below.
        const QByteArray path = target == "*" ? QByteArray("/") : target;
        url = QUrl::fromEncoded("http://" + hostHeader + path);
    } else if (const QByteArray scheme = target.left(8).toLower();
               scheme.startsWith("http://") || scheme.startsWith("https://")) {
        m_request.absoluteForm = true;
        url = QUrl::fromEncoded(target);
    } else {
        fail(400, "unsupported request target");
        return false;
    }
    if (!url.isValid() || url.host().isEmpty()) {
        fail(400, "bad request target");
        return false;
    }
    url.setFragment({});
    m_request.url = url;
    m_request.host = url.host().toLower();
    m_request.path = target == "*" ? QStringLiteral("*") : url.path(QUrl::FullyDecoded);
    if (m_request.path.isEmpty()) {
        m_request.path = QStringLiteral("/");
    }
    // Cut from the raw target so that escapes stay: /a?x=1#f has ? at 2 and # at 6, which gives
    // the three bytes x=1.
    const qsizetype question = target.indexOf('?');
    if (question >= 0) {
        const qsizetype hash = target.indexOf('#', question);
        m_request.rawQuery =
            target.sliced(question + 1, (hash < 0 ? target.size() : hash) - question - 1);
    }
    return true;
}

FakeHttpParser::State FakeHttpParser::parseBody()
{
    const qsizetype take = qMin(m_bodyRemaining, m_buffer.size());
    m_request.body += m_buffer.first(take);
    m_buffer.remove(0, take);
    m_bodyRemaining -= take;
    return m_bodyRemaining == 0 ? State::Ready : State::NeedMore;
}

FakeHttpParser::State FakeHttpParser::parseChunks()
{
    QByteArray line;
    switch (m_stage) {
    case Stage::ChunkSize: {
        if (takeLine(line) < 0) {
            return m_buffer.size() > MaxChunkLine ? fail(400, "bad chunk size") : State::NeedMore;
        }
        // Drops chunk extensions: "1a;x=1" means 26 bytes.
        const QByteArray size = line.split(';').first().trimmed();
        bool ok = false;
        // Fifteen hex digits stay below 2^60, so neither the conversion nor the sum with the body
        // size overflows. Longer or empty text leaves ok false.
        const qlonglong chunk = size.size() <= 15 ? size.toLongLong(&ok, 16) : -1;
        if (!ok || chunk < 0) {
            return fail(400, "bad chunk size");
        }
        if (m_request.body.size() + chunk > m_maxBodySize) {
            return fail(413, "request body too large");
        }
        m_bodyRemaining = chunk;
        m_stage = chunk == 0 ? Stage::ChunkTrailer : Stage::ChunkData;
        return State::NeedMore;
    }
    case Stage::ChunkData: {
        // Waits for the whole chunk and its CRLF: a chunk of 5 needs 7 buffered bytes before any
        // are taken.
        if (m_buffer.size() < m_bodyRemaining + 2) {
            return State::NeedMore;
        }
        if (QByteArrayView(m_buffer).sliced(m_bodyRemaining, 2) != "\r\n") {
            return fail(400, "bad chunk framing");
        }
        m_request.body += m_buffer.first(m_bodyRemaining);
        m_buffer.remove(0, m_bodyRemaining + 2);
        m_stage = Stage::ChunkSize;
        return State::NeedMore;
    }
    default:
        if (takeLine(line) < 0) {
            return m_buffer.size() > MaxChunkLine ? fail(400, "bad chunk trailer")
                                                  : State::NeedMore;
        }
        // Trailer fields are read and dropped; the blank line after them completes the request.
        return line.isEmpty() ? State::Ready : State::NeedMore;
    }
}
