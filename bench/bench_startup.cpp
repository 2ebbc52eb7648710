// Start-up in a window, against the demo forum in a process of its own: the time from the exec of
// the process (the libraries loaded before main count) and from main to the first frame
// painted and to the first card of the home list painted, the resident memory then, and
// whether the web engine or OpenGL were loaded by then. Run it in a real window with
// bench/startup_in_window.sh (Xvfb), or offscreen with QT_QPA_PLATFORM=offscreen.
//
// With --stored-profile, start-up finds a stored login and the profile fetched for it in a
// preferences file, as after a restart. It also prints how long reading the stored profile
// took and whether the profile was there at the first list card. Every run lists the requests
// that reached the forum, from the first frame.
//
// The forum runs beside the benchmark, not inside it, so that the memory and the time measured
// are the program's alone; it is started and ready before the clock starts at main.
#include "app/launch_app.h"
#include "app/pelorand_app.h"
#include "auth/auth_cookie_entry.h"
#include "auth/auth_session_manager.h"
#include "machine_load.h"
#include "network/forum_endpoints.h"
#include "platform/in_memory_secure_store.h"
#include "userdata/current_user_profile_store.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/settings_preferences_store.h"
#include "utils/first_frame.h"
#include "viewModels/user/current_user_profile_view_model.h"
#include "widgets/thread/single_thread_title_card.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <optional>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

QByteArray residentMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return "unknown";
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed();
        }
    }
    return "unknown";
}

// The program's preferences file, timing the reads of the stored profile's keys.
class TimedPreferences final : public PreferencesStore {
public:
    explicit TimedPreferences(const QString& path)
        : m_store(path)
    {}

    bool containsKey(const QString& key) const override
    {
        const Timed timed(*this, key);
        return m_store.containsKey(key);
    }
    QStringList keys() const override { return m_store.keys(); }
    QVariant value(const QString& key) const override
    {
        const Timed timed(*this, key);
        return m_store.value(key);
    }
    bool setValue(const QString& key, const QVariant& value) override
    {
        return m_store.setValue(key, value);
    }
    bool remove(const QString& key) override { return m_store.remove(key); }
    bool write(const QList<PreferenceWrite>& writes) override { return m_store.write(writes); }

    qint64 profileReadNs = 0;
    int profileReads = 0;

private:
    struct Timed {
        Timed(const TimedPreferences& owner, const QString& key)
            : owner(owner)
            , counts(key.startsWith(QLatin1String("current_user_profile.")))
        {
            clock.start();
        }
        ~Timed()
        {
            if (counts) {
                auto& self = const_cast<TimedPreferences&>(owner);
                self.profileReadNs += clock.nsecsElapsed();
                ++self.profileReads;
            }
        }
        const TimedPreferences& owner;
        bool counts;
        QElapsedTimer clock;
    };

    SettingsPreferencesStore m_store;
};

// Milliseconds from the kernel starting this process (its exec) to now: the dynamic loader's
// work before main counts too. Clock ticks of 10 ms, so good to 10 ms.
double msSinceExec()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // The start time is field 22 of the line, the 20th after the name and the state.
    const double startTicks = fields.value(19).toDouble();
    const double upSeconds = uptime.readAll().split(' ').value(0).toDouble();
    return upSeconds * 1e3 - startTicks * 1e3 / double(sysconf(_SC_CLK_TCK));
}

double cpuMs(clockid_t clock)
{
    timespec spent{};
    clock_gettime(clock, &spent);
    return double(spent.tv_sec) * 1e3 + double(spent.tv_nsec) / 1e6;
}

// The shared objects mapped now whose file name holds one of the parts.
QStringList mappedLibraries(const QList<QByteArray>& parts)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.lastIndexOf('/');
        if (slash < 0) {
            continue;
        }
        const QByteArray name = line.mid(slash + 1);
        for (const QByteArray& part : parts) {
            if (name.contains(part) && !found.contains(QString::fromLatin1(name))) {
                found.append(QString::fromLatin1(name));
            }
        }
    }
    return found;
}

// The demo forum as a process of its own (the program that demos run), its requests logged
// with the time they arrived. Started before the clock, stopped at the end.
class ForumProcess {
public:
    explicit ForumProcess(const QString& folder)
        : m_portPath(folder + QStringLiteral("/forum.port"))
        , m_logPath(folder + QStringLiteral("/forum.log"))
    {}

    ~ForumProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

    ForumProcess(const ForumProcess&) = delete;
    ForumProcess& operator=(const ForumProcess&) = delete;

    // Starts it and waits until it listens; its port, or 0 when it did not start.
    quint16 start()
    {
        const QByteArray program = PELORAND_FAKE_FORUM_PROGRAM;
        const QByteArray portPath = m_portPath.toLocal8Bit();
        const QByteArray logPath = m_logPath.toLocal8Bit();
        QByteArray portOption = "--port-file";
        QByteArray timesOption = "--log-times";
        char* const argv[] = {const_cast<char*>(program.constData()), portOption.data(),
                              const_cast<char*>(portPath.constData()), timesOption.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int failed =
            posix_spawn(&m_pid, program.constData(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            m_pid = -1;
            return 0;
        }
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < 20'000) {
            QFile port(m_portPath);
            if (port.open(QIODevice::ReadOnly)) {
                const uint number = port.readAll().trimmed().toUInt();
                if (number > 0 && number <= 65535) {
                    return quint16(number);
                }
            }
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return 0;
            }
            ::usleep(10'000);
        }
        return 0;
    }

    // The requests logged so far: when each arrived (the clock of QElapsedTimer) and what it
    // asked for.
    QList<QPair<qint64, QString>> arrivals() const
    {
        QList<QPair<qint64, QString>> found;
        QFile log(m_logPath);
        if (!log.open(QIODevice::ReadOnly)) {
            return found;
        }
        for (const QByteArray& line : log.readAll().split('\n')) {
            // "<ms> <method> <host> <path>"
            const QList<QByteArray> fields = line.split(' ');
            bool isTime = false;
            const qint64 at = fields.value(0).toLongLong(&isTime);
            if (isTime && fields.size() >= 4) {
                found.append({at, QString::fromUtf8(fields[2] + fields[3])});
            }
        }
        return found;
    }

private:
    QString m_portPath;
    QString m_logPath;
    pid_t m_pid = -1;
};

ForumEndpoints demoForumEndpoints(quint16 port)
{
    ForumEndpoints endpoints =
        ForumEndpoints::forDomain(QStringLiteral("http"), QStringLiteral("vizu.test"),
                                  QUrl(QStringLiteral("http://api.pelorand.test")));
    endpoints.proxyHost = QStringLiteral("127.0.0.1");
    endpoints.proxyPort = port;
    return endpoints;
}

// Notes the first paint of the window and of the first card of the home list; each moment is
// taken once the paint and the flush of its frame are done (on the next turn of the loop).
class FirstPaints final : public QObject {
public:
    explicit FirstPaints(std::function<void()> onCard)
        : m_onCard(std::move(onCard))
    {}

    QWidget* window = nullptr;
    double frameMs = -1;
    // The CPU time spent from the exec to the first frame, by the UI thread and by the whole
    // process: less swayed by other processes than the times on the clock.
    double uiCpuMs = -1;
    double processCpuMs = -1;
    double cardMs = -1;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (frameMs < 0 && !m_frameNoted && window && watched == window) {
                m_frameNoted = true;
                QTimer::singleShot(0, this, [this] {
                    frameMs = double(clock.nsecsElapsed()) / 1e6;
                    uiCpuMs = cpuMs(CLOCK_THREAD_CPUTIME_ID);
                    processCpuMs = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
                });
            }
            if (!m_cardNoted && qobject_cast<SingleThreadTitleCard*>(watched)) {
                m_cardNoted = true;
                QTimer::singleShot(0, this, [this] {
                    cardMs = double(clock.nsecsElapsed()) / 1e6;
                    m_onCard();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onCard;
    bool m_frameNoted = false;
    bool m_cardNoted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    const double beforeMainMs = msSinceExec();
    char forumFolder[] = "/tmp/pelorand_startup_bench_XXXXXX";
    if (!::mkdtemp(forumFolder)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::optional<ForumProcess> forum(std::in_place, QString::fromLocal8Bit(forumFolder));
    const quint16 forumPort = forum->start();
    if (forumPort == 0) {
        std::fprintf(stderr, "the demo forum did not start\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const bool storedProfile = app.arguments().contains(QStringLiteral("--stored-profile"));
    std::printf("platform: %s; load average at the start: %s\n",
                qPrintable(QGuiApplication::platformName()), machineLoad().constData());

    LaunchOptions options;
    options.databasePath = dir.filePath(QStringLiteral("pelorand_local.sqlite"));
    options.imageCacheDirectory = dir.filePath(QStringLiteral("images"));
    options.consentOverride = []() -> QCoro::Task<std::optional<bool>> { co_return false; };

    options.endpoints = demoForumEndpoints(forumPort);
    // What the process holds before the program starts: Qt and the libraries.
    const QByteArray residentBeforeLaunch = residentMemory();

    std::shared_ptr<TimedPreferences> timed;
    qint64 launchStart = 0;
    if (storedProfile) {
        // The login and the profile that the last run stored.
        options.secureStore = std::make_shared<InMemorySecureStore>();
        AuthSessionManager last(options.endpoints, options.secureStore);
        AuthCookieEntry cookie;
        cookie.name = QStringLiteral("u");
        cookie.value = QStringLiteral("24681357|x");
        cookie.domain = options.endpoints.forumDomain;
        QCoro::waitFor(last.saveLoginCookieEntries({cookie}));
        const QString iniPath = dir.filePath(QStringLiteral("preferences.ini"));
        {
            SettingsPreferencesStore written(iniPath);
            CurrentUserProfile profile;
            profile.username = QStringLiteral("演示用户");
            profile.avatarUrl =
                QStringLiteral("http://img.%1/avatars/demo.png").arg(options.endpoints.forumDomain);
            profile.euid = 1234567890123;
            CurrentUserProfileStore(written).save(profile);
            written.flush();
        }
        launchStart = clock.elapsed();
        timed = std::make_shared<TimedPreferences>(iniPath);
        options.preferences = timed;
    } else {
        options.preferences = std::make_shared<InMemoryPreferencesStore>();
    }

    std::unique_ptr<LaunchedApp> launched;
    double launchedMs = -1;
    FirstPaints paints([&] {
        const double card = paints.cardMs;
        std::printf("exec to main: %.0f ms (to 10 ms)\n", beforeMainMs);
        std::printf("launched (window made): %.1f ms from main\n", launchedMs);
        std::printf("first frame painted: %.1f ms from main, %.0f ms from exec\n", paints.frameMs,
                    paints.frameMs + beforeMainMs);
        std::printf("CPU time by the first frame, from exec: UI thread %.1f ms, process %.1f ms\n",
                    paints.uiCpuMs, paints.processCpuMs);
        std::printf("first list card painted: %.1f ms from main, %.0f ms from exec\n", card,
                    card + beforeMainMs);
        std::printf("resident memory at the first list card: %s (target under 100 MB); before "
                    "start-up: %s\n",
                    residentMemory().constData(), residentBeforeLaunch.constData());
        const QStringList web = mappedLibraries({"WebEngine"});
        const QStringList gl = mappedLibraries({"libGL", "libEGL", "LLVM", "_dri", "gallium"});
        std::printf("web engine libraries loaded: %s\n",
                    web.isEmpty() ? "none" : qPrintable(web.join(u' ')));
        std::printf("OpenGL libraries loaded: %s; global share context: %s\n",
                    gl.isEmpty() ? "none" : qPrintable(gl.join(u' ')),
                    QOpenGLContext::globalShareContext() ? "made" : "none");
        if (storedProfile) {
            const double frame = paints.frameMs;
            std::printf("first frame after the stores were written: %.1f ms\n",
                        frame - double(launchStart));
            std::printf("stored profile read before the first frame: %d reads, %.3f ms\n",
                        timed->profileReads, double(timed->profileReadNs) / 1e6);
            const auto* profile =
                launched->window->context().tryRead<CurrentUserProfileViewModel>();
            std::printf("stored profile shown at the first list card: %s\n",
                        profile && profile->profile() ? "yes" : "no");
        }
        std::printf("load average now: %s\n", machineLoad().constData());
        // Let the requests that start-up sent after the frame arrive.
        QTimer::singleShot(1000, qApp, [&, frame = qint64(paints.frameMs)] {
            // Placed on this clock: the forum logs the same monotonic clock.
            const qint64 mainAt = clock.msecsSinceReference();
            QList<QPair<qint64, QString>> arrivals = forum->arrivals();
            for (auto& arrival : arrivals) {
                arrival.first -= mainAt;
            }
            int before = 0;
            for (const auto& [at, what] : std::as_const(arrivals)) {
                before += at <= frame ? 1 : 0;
            }
            std::printf("requests at the forum by the first frame: %d\n", before);
            for (const auto& [at, what] : std::as_const(arrivals)) {
                std::printf("  request %+lld ms from the first frame: %s\n",
                            static_cast<long long>(at - frame), what.toUtf8().constData());
            }
            QCoreApplication::quit();
        });
    });
    paints.clock = clock;
    app.installEventFilter(&paints);
    QTimer::singleShot(30'000, qApp, [] {
        std::fprintf(stderr, "no list card was painted within 30 s\n");
        QCoreApplication::exit(1);
    });
    QCoro::Task<> launch = runLaunch(
        std::move(options),
        [&](std::unique_ptr<LaunchedApp> started) {
            launched = std::move(started);
            launchedMs = double(clock.nsecsElapsed()) / 1e6;
            paints.window = launched->window.get();
            // The program's own mark, after which start-up sends its deferred requests.
            launched->window->firstFrame().whenShown(qApp, [&] {
                std::printf("first frame marked by the program: %.1f ms from main\n",
                            double(clock.nsecsElapsed()) / 1e6);
            });
        },
        [](const QString& error) {
            std::fprintf(stderr, "start-up failed: %s\n", error.toUtf8().constData());
            QCoreApplication::exit(1);
        });
    const int status = QApplication::exec();
    app.removeEventFilter(&paints);
    launched.reset();
    forum.reset();
    QDir(QString::fromLocal8Bit(forumFolder)).removeRecursively();
    return status;
}
