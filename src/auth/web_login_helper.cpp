/*
 * Runs the web login helper as a child process and talks to it in WebLoginPipeMessage form:
 * commands go to its input, events come from its output. The constructor starts the process and
 * queues the start message, then the cookies. Output passes from readOutput through the reader to
 * dispatch, which turns each message into a state change, a signal or a call on the events object.
 * Commands are written only in the states starting and running; closed, failed and missing are
 * final. On destruction a process still running is handed to the application, so it can outlive
 * this object.
 */
#include "auth/web_login_helper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcessEnvironment>
#include <QTimer>

namespace {

using Type = WebLoginPipeMessage::Type;

constexpr const char* kChromiumFlags = "QTWEBENGINE_CHROMIUM_FLAGS";

// The helper's environment: the program's own, with the switches added to Chromium's unless it
// is already given a proxy.
QProcessEnvironment helperEnvironment(const QString& switches)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString flags = environment.value(QString::fromLatin1(kChromiumFlags));
    // A --proxy-server already in the environment keeps out all the given switches, not just a
    // proxy one. Otherwise they are appended: "--a" and "--b" give "--a --b", and with no flags
    // before, the outer trim removes the leading space.
    if (!switches.isEmpty() && !flags.contains(QLatin1String("--proxy-server"))) {
        environment.insert(QString::fromLatin1(kChromiumFlags),
                           QString(flags.trimmed() + QLatin1Char(' ') + switches).trimmed());
    }
    return environment;
}

} // namespace

WebLoginHelper::WebLoginHelper(Options options, WebLoginBrowserEvents& events, QObject* guard,
                               QObject* parent)
    : QObject(parent)
    , m_process(new QProcess(this))
    , m_reader(WebLoginPipeMessage::Sender::helper)
    , m_events(&events)
    , m_guard(guard)
{
    m_process->setProgram(options.program);
    m_process->setProcessEnvironment(helperEnvironment(options.chromiumSwitches));
    // What the helper and its web engine log goes where the program's log goes.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Connected before start(), since a failure to start may be reported from within that call.
    connect(m_process, &QProcess::readyReadStandardOutput, this, &WebLoginHelper::readOutput);
    connect(m_process, &QProcess::finished, this, &WebLoginHelper::onFinished);
    connect(m_process, &QProcess::errorOccurred, this, &WebLoginHelper::onError);

    m_process->start(QIODevice::ReadWrite);
    // What is sent now waits in the pipe until the helper reads it.
    WebLoginPipeMessage start;
    start.type = Type::start;
    start.start = std::move(options.start);
    // If the start has already failed, the state is missing and send() drops this message and the
    // cookies after it.
    send(start);
    for (const QNetworkCookie& cookie : std::as_const(options.cookies)) {
        // A cookie that the pipe format cannot carry is left out, and the login goes on without
        // it.
        if (!WebLoginPipeMessage::canCarry(cookie)) {
            continue;
        }
        WebLoginPipeMessage message;
        message.type = Type::setCookie;
        message.cookie = cookie;
        send(message);
    }
}

WebLoginHelper::~WebLoginHelper()
{
    stopProcess();
}

void WebLoginHelper::stopProcess()
{
    // From here on no signal of the process reaches this object, so its ending changes no state
    // and emits nothing.
    disconnect(m_process, nullptr, this, nullptr);
    if (m_process->state() == QProcess::NotRunning) {
        return;
    }
    // The helper ends when its input closes. Until it has, the application keeps the process,
    // and kills it when it takes too long.
    QProcess* process = m_process;
    process->closeWriteChannel();
    // Destroying a QProcess kills its process, so as a child of this object the helper would get
    // no time to end by itself.
    process->setParent(QCoreApplication::instance());
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // The process is the timer's context: if it finishes and is deleted within the 5000 ms, the
    // kill is never run.
    QTimer::singleShot(kStopGraceMs, process, [process] { process->kill(); });
}

qint64 WebLoginHelper::processId() const
{
    return m_process->state() == QProcess::NotRunning ? 0 : m_process->processId();
}

void WebLoginHelper::send(const WebLoginPipeMessage& message)
{
    // In a final state a command is dropped silently, so callers need not check the state first.
    if (m_state == State::starting || m_state == State::running) {
        m_process->write(message.encode());
    }
}

void WebLoginHelper::send(Type type)
{
    WebLoginPipeMessage message;
    message.type = type;
    send(message);
}

void WebLoginHelper::load(const QUrl& url)
{
    WebLoginPipeMessage message;
    message.type = Type::load;
    message.url = url;
    send(message);
}

void WebLoginHelper::reload()
{
    send(Type::reload);
}

void WebLoginHelper::stopLoading()
{
    send(Type::stop);
}

void WebLoginHelper::clearCache()
{
    send(Type::clearCache);
}

void WebLoginHelper::deleteAllCookies()
{
    send(Type::deleteAllCookies);
}

void WebLoginHelper::readOutput()
{
    // Read in bounded pieces: the reader refuses an overlong line before it is all in memory.
    while (m_process->bytesAvailable() > 0 && !m_reader.hasFailed()) {
        m_reader.append(m_process->read(WebLoginPipeMessage::kMaxLineBytes));
        // Takes out each complete message before more is read; the start of an unfinished one
        // stays in the reader until the next call.
        while (std::optional<WebLoginPipeMessage> message = m_reader.next()) {
            dispatch(*message);
            // Handlers run inside dispatch(), and the state may have become final meanwhile; the
            // messages left over are then not delivered.
            if (m_state != State::starting && m_state != State::running) {
                return;
            }
        }
    }
    if (m_reader.hasFailed() && (m_state == State::starting || m_state == State::running)) {
        qWarning().noquote() << "Failed to read the web login helper:" << m_reader.error();
        // After output that breaks the format, nothing more is taken from the process: it is cut
        // off and killed at once, without the grace time of stopProcess().
        setState(State::failed);
        disconnect(m_process, nullptr, this, nullptr);
        m_process->kill();
    }
}

// Handles the messages in two steps: those that concern this object or its signals first, then the
// page events, which need a living receiver.
void WebLoginHelper::dispatch(const WebLoginPipeMessage& message)
{
    switch (message.type) {
    case Type::ready:
        // Only the first ready counts; a repeated one changes nothing.
        if (m_state == State::starting) {
            setState(State::running);
        }
        return;
    case Type::cookieAdded:
        Q_EMIT cookieAdded(message.cookie);
        return;
    case Type::cookieRemoved:
        Q_EMIT cookieRemoved(message.cookie);
        return;
    default:
        break;
    }
    // m_events is a plain pointer, so the guard's life stands for its validity. Once the guard is
    // gone page events are dropped, while the cookie signals above are still emitted.
    WebLoginBrowserEvents* events = m_guard ? m_events : nullptr;
    if (!events) {
        return;
    }
    switch (message.type) {
    case Type::loadStarted:
        events->onLoadStarted(message.url);
        break;
    case Type::loadStopped:
        events->onLoadStopped(message.url);
        break;
    case Type::loadProgress:
        events->onLoadProgress(message.progress);
        break;
    case Type::historyChanged:
        events->onHistoryChanged(message.url);
        break;
    case Type::resourceLoaded:
        events->onResourceLoaded(message.url);
        break;
    case Type::windowCloseRequested:
        events->onWindowCloseRequested();
        break;
    case Type::newWindowRequested:
        events->onNewWindowRequested(message.url);
        break;
    case Type::loadError:
        events->onLoadError();
        break;
    case Type::httpError:
        events->onHttpError(message.statusCode);
        break;
    case Type::navigationRequested:
        // The helper has answered by the same rules; here the flow acts on it.
        events->onNavigationRequested(message.url, message.mainFrame);
        break;
    default:
        break;
    }
}

void WebLoginHelper::onFinished(int exitCode, QProcess::ExitStatus status)
{
    // Output may still be unread when the process ends, so the last events are delivered before
    // the state becomes final. Reading can itself set failed, which is why the state is tested
    // only afterwards.
    readOutput();
    if (m_state != State::starting && m_state != State::running) {
        return;
    }
    // Both tests are needed, because the exit code means nothing after a crash. A normal exit with
    // code 0 gives closed; a normal exit with code 1, or a crash, gives failed.
    if (status == QProcess::NormalExit && exitCode == 0) {
        setState(State::closed);
        return;
    }
    qWarning().noquote() << "Failed to keep the web login helper running: it ended with"
                         << (status == QProcess::CrashExit ? QStringLiteral("a crash")
                                                           : QString::number(exitCode));
    setState(State::failed);
}

void WebLoginHelper::onError(QProcess::ProcessError error)
{
    // A process that never started emits no finished signal, so this is the one place that sets
    // missing. A crash also arrives here but is left to onFinished.
    if (error != QProcess::FailedToStart || m_state != State::starting) {
        return;
    }
    qWarning().noquote() << "Failed to start the web login helper" << m_process->program() << ":"
                         << m_process->errorString();
    setState(State::missing);
}

void WebLoginHelper::setState(State state)
{
    if (m_state == state) {
        return;
    }
    // Stored before the signal, so a slot that asks state() gets the new value.
    m_state = state;
    Q_EMIT stateChanged(state);
}
