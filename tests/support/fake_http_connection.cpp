/*
 * Serves one client socket: bytes go to the parser, each complete request goes to the dispatcher,
 * and its answer is settled before the next request is parsed. m_mode steers this: Reading allows
 * parsing, Answering holds it back while an answer is pending, Stalled drops what arrives, and
 * Closing is final. However many paths lead to the end, finished() is emitted at most once.
 */
#include "fake_http_connection.h"

#include "fake_answer_gate.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace {

// How long a closing connection keeps reading so that the peer still gets the answer.
constexpr int LingerMs = 2000;

} // namespace

FakeHttpConnection::FakeHttpConnection(QTcpSocket* socket, quint64 id, Dispatcher dispatcher,
                                       QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_id(id)
    , m_dispatch(std::move(dispatcher))
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &FakeHttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &FakeHttpConnection::finish);
    // Bytes that arrived before the connect above raise no new readyRead(), so the first read is
    // scheduled from the event loop.
    if (m_socket->bytesAvailable() > 0) {
        QTimer::singleShot(0, this, &FakeHttpConnection::onReadyRead);
    }
}

FakeHttpConnection::~FakeHttpConnection()
{
    // abort() can emit disconnected(), which would run finish() on an object already being
    // destroyed, so the signals are cut first.
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
}

void FakeHttpConnection::onReadyRead()
{
    // Read in every mode, even if the bytes are then dropped, so that no unread input is left at
    // the close. While Answering, they wait in the parser.
    const QByteArray bytes = m_socket->readAll();
    if (m_mode == Mode::Stalled || m_mode == Mode::Closing) {
        return;
    }
    m_parser.feed(bytes);
    if (m_mode == Mode::Reading) {
        processBuffer();
    }
}

void FakeHttpConnection::processBuffer()
{
    while (m_mode == Mode::Reading) {
        const FakeHttpParser::State state = m_parser.parse();
        if (state == FakeHttpParser::State::NeedMore) {
            return;
        }
        if (state == FakeHttpParser::State::Failed) {
            sendError(m_parser.errorStatus(), m_parser.errorMessage());
            return;
        }
        FakeHttpRequest request = m_parser.takeRequest();
        request.connectionId = m_id;
        const bool keepAlive = m_parser.keepAlive();
        const bool withBody = request.method != "HEAD";

        QPointer<FakeHttpConnection> self(this);
        const FakeHttpResponse response = m_dispatch(request);
        // The handler may have destroyed this connection, so self is tested before any member is
        // touched.
        if (!self || m_mode == Mode::Closing) {
            return;
        }
        respond(response, keepAlive, withBody);
    }
}

// Answers now, or later for a held or delayed answer; the next request is read only once the
// answer is out.
void FakeHttpConnection::respond(const FakeHttpResponse& response, bool keepAlive, bool withBody)
{
    if (const std::shared_ptr<FakeAnswerGate>& gate = response.gate();
        gate && !gate->isReleased()) {
        m_mode = Mode::Answering;
        // Queued: the answer goes out from the event loop, not from inside the test's release().
        connect(
            gate.get(), &FakeAnswerGate::released, this,
            [this, response, keepAlive, withBody] {
                // The peer may have left while the answer was held. respond() runs again with the
                // gate open, so a delay set on the answer starts counting only now.
                if (m_mode == Mode::Answering) {
                    respond(response, keepAlive, withBody);
                    processBuffer();
                }
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        return;
    }
    switch (response.behavior()) {
    case FakeHttpResponse::Behavior::Stall:
        m_mode = Mode::Stalled;
        return;
    case FakeHttpResponse::Behavior::CloseWithoutAnswer:
        closeConnection();
        return;
    default:
        break;
    }
    if (response.delay() > 0) {
        m_mode = Mode::Answering;
        QTimer::singleShot(response.delay(), this, [this, response, keepAlive, withBody] {
            send(response, keepAlive, withBody);
            // Takes up requests that came in during the wait; it does nothing unless send() went
            // back to Reading.
            processBuffer();
        });
        return;
    }
    send(response, keepAlive, withBody);
}

void FakeHttpConnection::send(const FakeHttpResponse& response, bool keepAlive, bool withBody)
{
    if (m_mode == Mode::Closing || m_socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    const bool keep = keepAlive && !response.closesConnection();
    m_socket->write(response.toWire(keep, withBody));
    if (keep) {
        m_mode = Mode::Reading;
    } else {
        closeConnection();
    }
}

void FakeHttpConnection::sendError(int status, const QByteArray& message)
{
    m_mode = Mode::Answering;
    send(FakeHttpResponse::text(message + '\n', status), false, true);
}

// Closes our side only once everything is written and keeps draining the peer's bytes for
// a while: closing with unread input would reset the connection and lose the answer.
void FakeHttpConnection::closeConnection()
{
    if (m_mode == Mode::Closing) {
        return;
    }
    m_mode = Mode::Closing;
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        finish();
        return;
    }
    if (m_socket->bytesToWrite() == 0) {
        shutdownWrite();
        return;
    }
    // bytesWritten() can fire several times for a long answer, so only an empty buffer ends the
    // sending side.
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_socket->bytesToWrite() == 0) {
            shutdownWrite();
        }
    });
}

void FakeHttpConnection::shutdownWrite()
{
#ifdef Q_OS_UNIX
    // Ends only our sending side; the socket stays readable until the peer closes or LingerMs runs
    // out. If this fails, or on other platforms, disconnectFromHost() leads to finish() through
    // disconnected().
    if (::shutdown(int(m_socket->socketDescriptor()), SHUT_WR) == 0) {
        QTimer::singleShot(LingerMs, this, [this] {
            m_socket->abort();
            finish();
        });
        return;
    }
#endif
    m_socket->disconnectFromHost();
}

void FakeHttpConnection::finish()
{
    m_mode = Mode::Closing;
    // Both disconnected() and the linger timer can lead here, so the flag keeps the second call
    // from emitting again.
    if (!m_finished) {
        m_finished = true;
        Q_EMIT finished();
    }
}
