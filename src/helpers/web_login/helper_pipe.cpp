/*
 * Carries messages over standard input and output. The notifier calls readInput when bytes arrive,
 * the reader cuts them into messages, and each one is emitted as received. End of input emits
 * closed and unreadable input emits broken; either one sets m_done, which ends reading for good.
 * send() writes straight to the output and returns when the line is out or the write fails.
 */
#include "helpers/web_login/helper_pipe.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;

} // namespace

HelperPipe::HelperPipe(QObject* parent)
    : QObject(parent)
    , m_notifier(new QSocketNotifier(kInput, QSocketNotifier::Read, this))
    , m_reader(WebLoginPipeMessage::Sender::program)
{
    connect(m_notifier, &QSocketNotifier::activated, this, &HelperPipe::readInput);
}

void HelperPipe::send(const WebLoginPipeMessage& message)
{
    const QByteArray line = message.encode();
    qsizetype written = 0;
    // A write may take only part of the line, so the loop goes on from the first byte not yet
    // written.
    while (written < line.size()) {
        const ssize_t count = ::write(kOutput, line.constData() + written,
                                      static_cast<size_t>(line.size() - written));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            // The program is gone; its closed input ends the helper.
            return;
        }
        written += count;
    }
}

void HelperPipe::readInput()
{
    if (m_done) {
        return;
    }
    char buffer[16 * 1024];
    const ssize_t count = ::read(kInput, buffer, sizeof buffer);
    // Nothing was lost here; the notifier stays enabled and calls again when there is input.
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    if (count <= 0) {
        m_done = true;
        // A pipe at its end stays readable, so an enabled notifier would keep firing.
        m_notifier->setEnabled(false);
        Q_EMIT closed();
        return;
    }
    m_reader.append(QByteArrayView(buffer, count));
    // One read can bring several messages or just part of one, so the reader is drained until it
    // has no complete message left.
    while (std::optional<WebLoginPipeMessage> message = m_reader.next()) {
        Q_EMIT received(*message);
        // m_done can only have changed if a slot let readInput run again, for example in a nested
        // event loop; the end has then been reported already.
        if (m_done) {
            return;
        }
    }
    if (m_reader.hasFailed()) {
        qWarning().noquote() << "Failed to read the program's commands:" << m_reader.error();
        m_done = true;
        m_notifier->setEnabled(false);
        Q_EMIT broken();
    }
}
