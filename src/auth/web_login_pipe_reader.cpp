/*
 * Splits an arriving byte stream into lines and parses them on demand. append() stores bytes and
 * checks line lengths; next() hands out one message per call, so it is called repeatedly until it
 * returns none, after which hasFailed() tells a broken stream from one that waits for more bytes.
 * The offsets all index into m_buffer.
 */
#include "auth/web_login_pipe_reader.h"

WebLoginPipeReader::WebLoginPipeReader(WebLoginPipeMessage::Sender from)
    : m_from(from)
{}

void WebLoginPipeReader::fail(const QString& reason)
{
    // The first reason is kept. It must not be empty, since hasFailed() tests the text itself.
    if (m_error.isEmpty()) {
        m_error = reason;
    }
    m_buffer.clear();
    m_start = 0;
    m_scanned = 0;
    m_checked = 0;
    m_openLine = 0;
}

bool WebLoginPipeReader::append(QByteArrayView bytes)
{
    if (hasFailed()) {
        return false;
    }
    // Drop what was read before growing the buffer.
    if (m_start > 0) {
        // Removing the front shifts the remaining bytes, so each offset moves back by the same
        // amount.
        m_buffer.remove(0, m_start);
        m_scanned -= m_start;
        m_checked -= m_start;
        m_openLine -= m_start;
        m_start = 0;
    }
    m_buffer.append(bytes);
    // Every line that is complete now, and the unfinished one, must fit the bound.
    for (; m_checked < m_buffer.size(); ++m_checked) {
        if (m_buffer.at(m_checked) == '\n') {
            if (m_checked - m_openLine > WebLoginPipeMessage::kMaxLineBytes) {
                fail(QStringLiteral("a line is too long"));
                return false;
            }
            m_openLine = m_checked + 1;
        }
    }
    if (m_buffer.size() - m_openLine > WebLoginPipeMessage::kMaxLineBytes) {
        fail(QStringLiteral("a line is too long"));
        return false;
    }
    return true;
}

std::optional<WebLoginPipeMessage> WebLoginPipeReader::next()
{
    if (hasFailed()) {
        return std::nullopt;
    }
    // Starts where the last fruitless search stopped, so a long line arriving in pieces is not
    // rescanned.
    const qsizetype end = m_buffer.indexOf('\n', std::max(m_start, m_scanned));
    if (end < 0) {
        m_scanned = m_buffer.size();
        return std::nullopt;
    }
    const QByteArrayView line(m_buffer.constData() + m_start, end - m_start);
    QString error;
    std::optional<WebLoginPipeMessage> message = WebLoginPipeMessage::parse(line, m_from, &error);
    m_start = end + 1;
    m_scanned = m_start;
    if (!message) {
        fail(error);
    }
    return message;
}
