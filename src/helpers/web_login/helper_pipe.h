#pragma once

#include "auth/web_login_pipe_message.h"
#include "auth/web_login_pipe_reader.h"

#include <QObject>

class QSocketNotifier;

// The helper's end of the pipe: the program's commands arrive on standard input, the web
// view's events leave on standard output, one message a line.
class HelperPipe final : public QObject {
    Q_OBJECT

public:
    explicit HelperPipe(QObject* parent = nullptr);

    void send(const WebLoginPipeMessage& message);

Q_SIGNALS:
    void received(const WebLoginPipeMessage& message);
    // The program closed the pipe (or went away): the helper ends.
    void closed();
    // The program wrote what is not a command; the reason is logged.
    void broken();

private:
    void readInput();

    QSocketNotifier* m_notifier;
    WebLoginPipeReader m_reader;
    bool m_done = false;
};
