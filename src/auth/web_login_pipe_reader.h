#pragma once

#include "auth/web_login_pipe_message.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reads the messages one side of the web login pipe writes, from the bytes as they arrive.
// A line longer than the protocol allows, or one that is not a message from that side, fails
// the reader for good: the other side is broken, and nothing after it is read.
class WebLoginPipeReader final {
public:
    explicit WebLoginPipeReader(WebLoginPipeMessage::Sender from);

    // Adds the bytes that arrived; false once the reader has failed.
    bool append(QByteArrayView bytes);
    // The next whole message, or none when no whole line is waiting or the reader has failed.
    std::optional<WebLoginPipeMessage> next();

    bool hasFailed() const { return !m_error.isEmpty(); }
    // Why the reader failed; empty while it has not.
    QString error() const { return m_error; }
    // Bytes held that are not yet a whole message.
    qsizetype bufferedBytes() const { return m_buffer.size() - m_start; }

private:
    void fail(const QString& reason);

    WebLoginPipeMessage::Sender m_from;
    QByteArray m_buffer;
    // Where the first unread line begins, and how far the buffer was searched for its end.
    qsizetype m_start = 0;
    qsizetype m_scanned = 0;
    // How far the line lengths were checked, and where the line open there begins.
    qsizetype m_checked = 0;
    qsizetype m_openLine = 0;
    QString m_error;
};
