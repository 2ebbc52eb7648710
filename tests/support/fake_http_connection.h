#pragma once

#include "fake_http_parser.h"
#include "fake_http_response.h"

#include <QObject>

#include <functional>

class QTcpSocket;

// One client connection of the fake forum: reads requests, writes scripted answers.
class FakeHttpConnection : public QObject {
    Q_OBJECT
public:
    using Dispatcher = std::function<FakeHttpResponse(FakeHttpRequest&)>;

    FakeHttpConnection(QTcpSocket* socket, quint64 id, Dispatcher dispatcher,
                       QObject* parent = nullptr);
    ~FakeHttpConnection() override;

    quint64 id() const { return m_id; }

Q_SIGNALS:
    void finished();

private:
    enum class Mode { Reading, Answering, Stalled, Closing };

    void onReadyRead();
    void processBuffer();
    void respond(const FakeHttpResponse& response, bool keepAlive, bool withBody);
    void send(const FakeHttpResponse& response, bool keepAlive, bool withBody);
    void sendError(int status, const QByteArray& message);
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
