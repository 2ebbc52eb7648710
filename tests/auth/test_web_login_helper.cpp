/*
 * Runs the program's side of the login pipe against real child processes and checks the results
 * from three sides: the helper's state, the calls that reach the events object, and the command
 * lines the child saved to disk. A test writes a script, starts it through a profile and then
 * waits with the event loop running, because pipe data and process ends arrive asynchronously. The
 * directory and the recorded events are shared by the whole class, so they are cleared before each
 * test. A script finishes its record of commands only when its input closes, so tests let the
 * helper go and wait for the process to end before they read it.
 */
#include "auth/web_login_helper.h"
#include "auth/web_login_pipe_message.h"
#include "auth/web_login_profile.h"
#include "support/task_runner.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// Generous: the helpers here are shell scripts, but the machine may be busy.
constexpr int kTimeoutMs = 30000;

// Used both to build the profile and as the expected value in the start command, so the two can be
// compared whole. It makes vizu.test the forum's domain, which decides which cookies the mirror
// keeps.
ForumEndpoints endpoints()
{
    return ForumEndpoints::forDomain(QStringLiteral("http"), QStringLiteral("vizu.test"),
                                     QUrl(QStringLiteral("http://app.test")));
}

// What reached the login flow.
class RecordingEvents final : public WebLoginBrowserEvents {
public:
    // One text entry per call, in call order. Comparing the whole list catches a missing, extra or
    // reordered event at once.
    QStringList events;

    void onLoadStarted(const QUrl& url) override { add("started", url); }
    void onLoadStopped(const QUrl& url) override { add("stopped", url); }
    void onLoadProgress(int percent) override
    {
        events.append(QStringLiteral("progress %1").arg(percent));
    }
    void onHistoryChanged(const QUrl& url) override { add("history", url); }
    void onResourceLoaded(const QUrl& url) override { add("resource", url); }
    void onWindowCloseRequested() override { events.append(QStringLiteral("close")); }
    void onNewWindowRequested(const QUrl& url) override { add("window", url); }
    void onLoadError() override { events.append(QStringLiteral("error")); }
    // A status that is not known is recorded as "http -", so it cannot be mistaken for a number
    // such as "http 503".
    void onHttpError(std::optional<int> status) override
    {
        events.append(QStringLiteral("http ") +
                      (status ? QString::number(*status) : QStringLiteral("-")));
    }
    // Agrees to every address; the first words of the entry keep main frame and inner frame
    // navigations apart.
    bool onNavigationRequested(const QUrl& url, bool isMainFrame) override
    {
        add(isMainFrame ? "navigate main" : "navigate frame", url);
        return true;
    }

private:
    void add(const char* what, const QUrl& url)
    {
        events.append(QString::fromLatin1(what) + QLatin1Char(' ') + url.toString());
    }
};

// The process has ended and been reaped.
bool processGone(qint64 pid)
{
    // Signal 0 sends nothing and only asks whether the process exists. A process that ended but
    // was not reaped still exists, so this turns true only after the parent has collected it. The
    // check on pid matters because kill(0, 0) asks about the caller's own process group; a pid of
    // 0 gives false and the waiting test times out instead of passing.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0;
}

} // namespace

// The program's end of the pipe, against helpers that are shell scripts: each reads the start
// command, then writes what its test needs, well-formed or not.
class TestWebLoginHelper final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Replaced by each start(), so the cookies of an earlier profile do not carry over. Tests hold
    // their helper in a local variable, which is destroyed before cleanup() drops the profile that
    // started it.
    std::unique_ptr<WebLoginProfile> m_profile;
    RecordingEvents m_events;
    QObject m_guard;

    // A helper script: it keeps the start command in start.txt, runs `body`, and keeps every
    // later command in commands.txt until its input closes (when `body` lets it get there).
    QString script(const QString& name, const QString& body)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return QString();
        }
        // The arg() call with three values fills the markers in one pass, so a percent sign inside
        // `body` is not taken for a marker. `IFS=` and `-r` keep blanks and backslashes of the
        // start line as they came. start.txt is complete before `body` runs, so a test that has
        // seen an event from `body` can read it right away.
        file.write(QStringLiteral("#!/bin/sh\n"
                                  "IFS= read -r start\n"
                                  "printf '%s\\n' \"$start\" > '%1'\n"
                                  "%2\n"
                                  "cat > '%3'\n")
                       .arg(m_dir.filePath(QStringLiteral("start.txt")), body,
                            m_dir.filePath(QStringLiteral("commands.txt")))
                       .toUtf8());
        // The script is run by its path, so it needs the execute bit. The file is flushed and
        // closed when `file` goes out of scope, before the caller can start it.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    // A file that is not there reads as empty, so a script that never got to write it shows up in
    // the caller's checks.
    QByteArray written(const QString& name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Each call makes a new profile with an empty mirror. The rectangle and the 77 are the values
    // the first test looks for in the start command.
    std::unique_ptr<WebLoginHelper> start(const QString& program)
    {
        m_profile = std::make_unique<WebLoginProfile>(endpoints(), program);
        return m_profile->startHelper(m_events, &m_guard, QRect(10, 20, 800, 600), 77);
    }

    // The doubled backslash leaves `\n` in the script, where printf turns it into the line end
    // that completes the message.
    static QString ready() { return QStringLiteral("printf '{\"v\":1,\"type\":\"ready\"}\\n'"); }

private Q_SLOTS:
    // Qt Test calls this before each test and each data row. Without the removals a script that
    // wrote nothing could pass on the files of the one before.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_events.events.clear();
        QFile::remove(m_dir.filePath(QStringLiteral("start.txt")));
        QFile::remove(m_dir.filePath(QStringLiteral("commands.txt")));
    }

    void cleanup() { m_profile.reset(); }

    void aHelperGetsItsStartAndCommandsAndItsEventsReachTheFlow()
    {
        // The shell's printf repeats its format for each argument, so this writes four lines, one
        // message each. The single quotes keep the JSON's double quotes intact.
        const QString program = script(
            QStringLiteral("good.sh"),
            ready() + QStringLiteral(
                          "\nprintf '%s\\n' "
                          "'{\"v\":1,\"type\":\"loadStarted\",\"url\":\"http://passport.vizu.test/"
                          "v2/login\"}' "
                          "'{\"v\":1,\"type\":\"loadProgress\",\"progress\":40}' "
                          "'{\"v\":1,\"type\":\"httpError\",\"status\":503}' "
                          "'{\"v\":1,\"type\":\"navigationRequested\",\"url\":\"http://"
                          "www.vizu.test/\",\"mainFrame\":true}'"));
        std::unique_ptr<WebLoginHelper> helper = start(program);
        QTRY_COMPARE_WITH_TIMEOUT(helper->state(), WebLoginHelper::State::running, kTimeoutMs);
        // Waits for the count first, since the events may arrive in several reads. Five lines were
        // sent but four events are expected: "ready" changes the state and is not passed on.
        QTRY_COMPARE_WITH_TIMEOUT(m_events.events.size(), 4, kTimeoutMs);
        QCOMPARE(m_events.events,
                 (QStringList{QStringLiteral("started http://passport.vizu.test/v2/login"),
                              QStringLiteral("progress 40"), QStringLiteral("http 503"),
                              QStringLiteral("navigate main http://www.vizu.test/")}));

        // The start command carries what the helper needs to show the page.
        const std::optional<WebLoginPipeMessage> startCommand = WebLoginPipeMessage::parse(
            written(QStringLiteral("start.txt")).trimmed(), WebLoginPipeMessage::Sender::program);
        QVERIFY(startCommand);
        QCOMPARE(startCommand->type, WebLoginPipeMessage::Type::start);
        QCOMPARE(startCommand->start.endpoints, endpoints());
        // The test never set a user agent, so this one must have been supplied on the program's
        // side.
        QVERIFY(startCommand->start.userAgent.contains(QStringLiteral("Chrome/144.0.0.0")));
        QCOMPARE(startCommand->start.geometry, QRect(10, 20, 800, 600));
        QCOMPARE(startCommand->start.transientFor, quint64(77));

        // Commands go down the pipe in order; the helper ends when the program lets it go.
        helper->load(QUrl(QStringLiteral("http://passport.vizu.test/v2/login?pcPhone=1")));
        helper->reload();
        // Goes through the profile's mirror, not the helper, and still has to reach the same pipe
        // after the two commands above.
        runTask(m_profile->cookieMirror().deleteAllCookies());
        // Taken now, because after the reset there is no object left to ask.
        const qint64 pid = helper->processId();
        helper.reset();
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), kTimeoutMs);
        const QList<QByteArray> commands = written(QStringLiteral("commands.txt")).split('\n');
        // Three lines, each with its own line end, split into four parts, the last one empty.
        QCOMPARE(commands.size(), 4);
        QVERIFY(commands.at(0).contains("\"type\":\"load\""));
        QVERIFY(commands.at(0).contains("pcPhone=1"));
        QVERIFY(commands.at(1).contains("\"type\":\"reload\""));
        QVERIFY(commands.at(2).contains("\"type\":\"deleteAllCookies\""));
    }

    void onlyForumCookiesAreKeptAndALaterHelperStartsWithThem()
    {
        // Only the first cookie belongs to the forum. The third one's domain merely begins with
        // vizu.test, so comparing the beginning of the name would wrongly keep it.
        const QString program = script(
            QStringLiteral("cookies.sh"),
            ready() + QStringLiteral(
                          "\nprintf '%s\\n' "
                          "'{\"v\":1,\"type\":\"cookieAdded\",\"cookie\":{\"name\":\"u\",\"value\":"
                          "\"24681357|demo\",\"domain\":\".vizu.test\",\"path\":\"/\"}}' "
                          "'{\"v\":1,\"type\":\"cookieAdded\",\"cookie\":{\"name\":\"track\","
                          "\"value\":\"x\",\"domain\":\".evil.example\",\"path\":\"/\"}}' "
                          "'{\"v\":1,\"type\":\"cookieAdded\",\"cookie\":{\"name\":\"host\","
                          "\"value\":\"y\",\"domain\":\"vizu.test.evil.example\"}}' "
                          "'{\"v\":1,\"type\":\"loadError\"}'"));
        std::unique_ptr<WebLoginHelper> helper = start(program);
        // The load error is sent last and serves as a marker: messages are handled in order, so
        // once it is recorded the three cookies have been dealt with. The list also shows that
        // cookies do not reach the flow as events.
        QTRY_COMPARE_WITH_TIMEOUT(m_events.events, QStringList{QStringLiteral("error")},
                                  kTimeoutMs);
        const QList<QNetworkCookie> kept = m_profile->cookieMirror().cookies();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.constFirst().name(), QByteArray("u"));
        QCOMPARE(kept.constFirst().value(), QByteArray("24681357|demo"));

        // The next helper of the run starts with the kept cookie, after its start command.
        helper.reset();
        // The first helper had a commands.txt too, which could be taken for the second's if that
        // one never wrote its own.
        QFile::remove(m_dir.filePath(QStringLiteral("commands.txt")));
        // The second helper lives only inside this lambda. Its start command and the cookie must
        // get through even though it is let go at once.
        const qint64 pid = [&] {
            auto second = m_profile->startHelper(m_events, &m_guard);
            const qint64 id = second->processId();
            return id;
        }();
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), kTimeoutMs);
        const QList<QByteArray> commands = written(QStringLiteral("commands.txt")).split('\n');
        QVERIFY(!commands.isEmpty());
        // The shell's `read` took the start line and nothing beyond it, so the first line kept
        // here is the first command after the start.
        const std::optional<WebLoginPipeMessage> seeded =
            WebLoginPipeMessage::parse(commands.constFirst(), WebLoginPipeMessage::Sender::program);
        QVERIFY(seeded);
        QCOMPARE(seeded->type, WebLoginPipeMessage::Type::setCookie);
        QCOMPARE(seeded->cookie.name(), QByteArray("u"));
    }

    void theMirrorHoldsABoundedNumberOfCookies()
    {
        BrowserCookieMirror mirror(endpoints());
        // The names c0, c1 and so on all differ, so no cookie replaces another and the last 50
        // really go past the limit.
        for (int i = 0; i < BrowserCookieMirror::kMaxCookies + 50; ++i) {
            QNetworkCookie cookie("c" + QByteArray::number(i), "v");
            cookie.setDomain(QStringLiteral(".vizu.test"));
            mirror.addCookie(cookie);
        }
        QCOMPARE(mirror.cookies().size(), BrowserCookieMirror::kMaxCookies);
        // A cookie already held is still replaced.
        QNetworkCookie first("c0", "new");
        first.setDomain(QStringLiteral(".vizu.test"));
        mirror.addCookie(first);
        // Holds only if c0 is still at the front of the list, so the 50 extra cookies must not
        // have pushed out the oldest.
        QCOMPARE(mirror.cookies().constFirst().value(), QByteArray("new"));
    }

    void aBrokenHelperIsStopped_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("warning");
        // A million letters and no line end: the reader has to give up by its own count, as
        // waiting for the end of the line would never finish.
        QTest::newRow("a line without end")
            << ready() + QStringLiteral("\nhead -c 1000000 /dev/zero | tr '\\0' a")
            << QStringLiteral("^Failed to read the web login helper: a line is too long");
        QTest::newRow("not JSON") << ready() + QStringLiteral("\nprintf 'loadStarted http://x/\\n'")
                                  << QStringLiteral(
                                         "^Failed to read the web login helper: not a JSON object");
        // The type exists, but only the program may send it, so coming from the helper it counts
        // as unknown.
        QTest::newRow("a command instead of an event")
            << ready() + QStringLiteral("\nprintf '{\"v\":1,\"type\":\"deleteAllCookies\"}\\n'")
            << QStringLiteral("^Failed to read the web login helper: an unknown message type");
        QTest::newRow("another version")
            << QStringLiteral("printf '{\"v\":2,\"type\":\"ready\"}\\n'")
            << QStringLiteral("^Failed to read the web login helper: not version 1");
    }

    void aBrokenHelperIsStopped()
    {
        QFETCH(QString, body);
        QFETCH(QString, warning);
        // Has to be set before the helper starts. It also makes the warning a requirement: the
        // test fails if no message matches.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        // Killed by the program, the helper never reaches its end.
        std::unique_ptr<WebLoginHelper> helper =
            start(script(QStringLiteral("broken.sh"), body + QStringLiteral("\nexec sleep 600")));
        QTRY_COMPARE_WITH_TIMEOUT(helper->state(), WebLoginHelper::State::failed, kTimeoutMs);
        QVERIFY(m_events.events.isEmpty());
        // The state changes as soon as the bad line is read, while the process ends a little
        // later, so this needs a wait of its own.
        QTRY_COMPARE_WITH_TIMEOUT(helper->processId(), 0, kTimeoutMs);
        // Nothing goes to a stopped helper.
        helper->load(QUrl(QStringLiteral("http://passport.vizu.test/")));
        QCOMPARE(helper->state(), WebLoginHelper::State::failed);
    }

    void theHelperEndingIsTold_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("warns");
        // The exit code alone tells the first two rows apart: 0 after "ready" counts as the window
        // being closed, 1 as a failure.
        QTest::newRow("window closed")
            << ready() + QStringLiteral("\nexit 0") << int(WebLoginHelper::State::closed) << false;
        QTest::newRow("ended with an error")
            << ready() + QStringLiteral("\nexit 1") << int(WebLoginHelper::State::failed) << true;
        // The message is cut off inside its type and has no line end; `$$` is the script's own
        // process, which kills itself.
        QTest::newRow("died in the middle of a line")
            << ready() + QStringLiteral("\nprintf '{\"v\":1,\"type\":\"loadSta'\nkill -9 $$")
            << int(WebLoginHelper::State::failed) << true;
        QTest::newRow("died before it was ready")
            << QStringLiteral("kill -9 $$") << int(WebLoginHelper::State::failed) << true;
    }

    void theHelperEndingIsTold()
    {
        QFETCH(QString, body);
        QFETCH(int, state);
        QFETCH(bool, warns);
        // An expected warning that never comes fails the test, so it is announced only for the
        // rows that give one.
        if (warns) {
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral(
                                     "^Failed to keep the web login helper running: it ended")));
        }
        std::unique_ptr<WebLoginHelper> helper = start(script(QStringLiteral("ends.sh"), body));
        QTRY_COMPARE_WITH_TIMEOUT(int(helper->state()), state, kTimeoutMs);
        // A half-written line is no event.
        QVERIFY(m_events.events.isEmpty());
    }

    void aMissingHelperIsTold()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Failed to start the web login helper")));
        std::unique_ptr<WebLoginHelper> helper =
            start(m_dir.filePath(QStringLiteral("no-such-helper")));
        // A program that cannot be started has a state of its own, apart from `failed`, which is
        // for one that ran and went wrong.
        QTRY_COMPARE_WITH_TIMEOUT(helper->state(), WebLoginHelper::State::missing, kTimeoutMs);
        QCOMPARE(helper->processId(), 0);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it has to be
// included here; without it the program does not link.
QTEST_MAIN(TestWebLoginHelper)
#include "test_web_login_helper.moc"
