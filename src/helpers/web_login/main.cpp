// The web login helper: shows the forum's login page for the program, in a window and process
// of its own, so the web engine's memory and graphics go when the login ends. It is started by
// the program with its commands on standard input and answers on standard output; it ends
// when its input closes or its window is closed.

#include "helpers/web_login/helper_pipe.h"
#include "helpers/web_login/login_window.h"

#include <QApplication>
#include <QDebug>

#include <memory>

namespace {

// The program wrote what is not a command, or no start first.
constexpr int kBrokenPipeExit = 3;

} // namespace

int main(int argc, char* argv[])
{
    // The web engine shares its graphics contexts with the application's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelorand-web-login"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pelorand"));

    HelperPipe pipe;
    std::unique_ptr<LoginWindow> window;
    QObject::connect(
        &pipe, &HelperPipe::received, &app, [&window, &pipe](const WebLoginPipeMessage& message) {
            if (window) {
                window->handle(message);
                return;
            }
            if (message.type != WebLoginPipeMessage::Type::start) {
                qWarning().noquote() << "Failed to start the login window: no start command";
                QCoreApplication::exit(kBrokenPipeExit);
                return;
            }
            window = std::make_unique<LoginWindow>(message.start, pipe);
            window->show();
            WebLoginPipeMessage ready;
            ready.type = WebLoginPipeMessage::Type::ready;
            pipe.send(ready);
        });
    QObject::connect(&pipe, &HelperPipe::closed, &app, &QCoreApplication::quit);
    QObject::connect(&pipe, &HelperPipe::broken, &app,
                     [] { QCoreApplication::exit(kBrokenPipeExit); });
    const int code = QApplication::exec();
    window.reset();
    return code;
}
