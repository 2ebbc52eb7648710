#pragma once

#include "fake_http_parser.h"
#include "fake_http_response.h"

#include <QObject>

#include <functional>

class QTcpSocket;

// A FakeForumServer's dynamic property: the largest request body its connections read when set
// (FakeHttpParser::MaxBodySize otherwise), for a benchmark that uploads large files.
inline constexpr char kFakeForumMaxRequestBodyProperty[] = "maxRequestBodyBytes";

// One client connection of the fake forum: reads requests, writes scripted answers.
class FakeHttpConnection : public QObject {
    Q_OBJECT
public:
    using Dispatcher = std::function<FakeHttpResponse(FakeHttpRequest&)>;

    FakeHttpConnection(QTcpSocket* socket, quint64 id, Dispatcher dispatcher,
                       QObject* parent = nullptr);
    ~FakeHttpConnection() override;

    quint64 id() const { return m_id; }
    void setMaxBodySize(qsizetype bytes) { m_parser.setMaxBodySize(bytes); }

Q_SIGNALS:
    void finished();

private:
    enum class Mode { Reading, Answering, Stalled, Closing };

    void onReadyRead();
    void processBuffer();
    void respond(const FakeHttpResponse& response, bool keepAlive, bool withBody);
    void send(const FakeHttpResponse& response, bool keepAlive, bool withBody);
    void sendError(int status, const QByteArray& message);
    // Sends the head, then the body as chunks on a timer.
    void stream(const FakeHttpResponse& response, bool withBody);
    void closeConnection();
    void shutdownWrite();
    void finish();

    QTcpSocket* m_socket;
    quint64 m_id;
    Dispatcher m_dispatch;
    FakeHttpParser m_parser;
    Mode m_mode = Mode::Reading;
    bool m_finished = false;
};
