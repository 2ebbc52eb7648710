/*
 * Runs the fake forum as a process: it checks the options, prepares for termination signals,
 * registers the routes, listens and stays in the event loop until SIGTERM or SIGINT. A signal
 * reaches the loop through a socket pair, whose read end is watched by a notifier that quits the
 * application. Routes are registered before listening, so the first request already finds them. A
 * bad option value ends the process with 2, a failed system step with 1, and both messages and the
 * request log go to stderr.
 */
#include "demo_data.h"

#include "support/fake_forum_server.h"
#include "support/fake_passport_site.h"
#include "utils/atomic_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Index 0 is read by the event loop and index 1 written by the handler. It is global because a
// signal handler receives no context of its own.
int g_signalPipe[2] = {-1, -1};

// A handler may call only async-signal-safe functions. write() is one, QCoreApplication::quit() is
// not, so the quitting is left to the notifier.
void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// The socket pair and notifier come before sigaction, so the handler cannot run while the
// descriptors are still -1. On false, errno holds the reason that main prints with perror.
bool installTerminationHandlers(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        return false;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        // Disabled first, so one signal is enough to quit and a second just leaves its byte
        // unread.
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Lets interrupted system calls resume where they can, instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 &&
           ::sigaction(SIGINT, &action, nullptr) == 0;
}

bool writePortFile(const QString& path, quint16 port)
{
    // The write reports an error as text, so an empty result means success.
    return atomic_file::write(path, QByteArray::number(port) + '\n').isEmpty();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelorand_fake_forum"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fake forum for demos; point the client's HTTP proxy at it."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on, 0 for any free one."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption portFileOption(QStringLiteral("port-file"),
                                            QStringLiteral("Write the chosen port to this file."),
                                            QStringLiteral("PATH"));
    const QCommandLineOption domainOption(QStringLiteral("domain"),
                                          QStringLiteral("Domain of the forum hosts."),
                                          QStringLiteral("D"), QStringLiteral("vizu.test"));
    const QCommandLineOption timesOption(
        QStringLiteral("log-times"),
        QStringLiteral("Begin each logged request with the monotonic clock's milliseconds."));
    const QCommandLineOption passportOption(
        QStringLiteral("passport"),
        QStringLiteral("How the passport answers a sign-in: signs-in, no-session-cookies or "
                       "leaves-forum (signs in, then redirects off the forum)."),
        QStringLiteral("KIND"), QStringLiteral("signs-in"));
    parser.addOptions({portOption, portFileOption, domainOption, timesOption, passportOption});
    // Prints and exits by itself on --help or an unknown option.
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // toUInt rejects text and negative numbers. The upper bound matters for the cast at listen():
    // 65536 would wrap to 0 and silently choose a free port.
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "invalid port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    // Normalised once, as the host names are built from it: " Demo.Test " becomes "demo.test".
    const QString domain = parser.value(domainOption).trimmed().toLower();
    if (domain.isEmpty()) {
        std::fprintf(stderr, "the domain must not be empty\n");
        return 2;
    }

    const QHash<QString, FakePassportSite::Variant> passports{
        {QStringLiteral("signs-in"), FakePassportSite::Variant::SignsIn},
        {QStringLiteral("no-session-cookies"), FakePassportSite::Variant::NoSessionCookies},
        {QStringLiteral("leaves-forum"), FakePassportSite::Variant::LeavesForum},
    };
    // constFind tells an unknown kind from a valid one, where value() would return a default
    // variant. The match is case-sensitive, and the hash must outlive the iterator, which is
    // dereferenced at the install below.
    const auto passport = passports.constFind(parser.value(passportOption));
    if (passport == passports.constEnd()) {
        std::fprintf(stderr, "unknown passport kind: %s\n",
                     qPrintable(parser.value(passportOption)));
        return 2;
    }

    // A signal that arrives before exec() is not lost: its byte waits in the socket until the loop
    // starts.
    if (!installTerminationHandlers(app)) {
        std::perror("signal handlers");
        return 1;
    }

    FakeForumServer server;
    registerDemoData(server, domain);
    FakePassportSite::install(
        server, ForumEndpoints::forDomain(QStringLiteral("http"), domain, QUrl()), *passport);
    const bool logTimes = parser.isSet(timesOption);
    QObject::connect(&server, &FakeForumServer::requestReceived, &app,
                     [logTimes](const FakeHttpRequest& request) {
                         if (logTimes) {
                             // The clock of QElapsedTimer, so that another process can place
                             // the request on its own time line.
                             QElapsedTimer now;
                             // start() takes the present moment, and msecsSinceReference() then
                             // gives that moment on the clock's own scale, not an elapsed time.
                             now.start();
                             std::fprintf(stderr, "%lld ",
                                          static_cast<long long>(now.msecsSinceReference()));
                         }
                         std::fprintf(stderr, "%s %s %s\n", request.method.constData(),
                                      qPrintable(request.host), qPrintable(request.path));
                     });
    if (!server.listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "cannot listen on port %u: %s\n", port,
                     qPrintable(server.errorString()));
        return 1;
    }
    // With port 0 the real number is known only after listen(). Writing it now also means that a
    // process waiting for the file can connect as soon as it appears.
    if (parser.isSet(portFileOption) &&
        !writePortFile(parser.value(portFileOption), server.port())) {
        std::fprintf(stderr, "cannot write the port file %s\n",
                     qPrintable(parser.value(portFileOption)));
        return 1;
    }
    std::fprintf(stderr, "fake forum for bbs.%s listening on 127.0.0.1:%u\n", qPrintable(domain),
                 unsigned(server.port()));

    return QCoreApplication::exec();
}
