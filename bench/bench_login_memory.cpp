// The login page in the running program, in a real window: the program's resident memory
// before a login page opens, while the web login helper shows the passport's form, and after
// the page has closed and the helper has ended; the helper's own memory (its processes
// together) while open; whether the web engine, OpenGL or LLVM are mapped into the program;
// and whether the main window's native window was made again. Three rounds that open and
// leave the page, then one that signs in (the demo account, filled in by the passport page
// itself). Run a Release build in a real window:
//   Xvfb :N & DISPLAY=:N QT_QPA_PLATFORM=xcb build/release-bench/bench/pelorand_login_memory_bench
// The helper's log (the web engine's warnings among it) goes to standard error with the
// program's.
#include "app/app_session.h"
#include "app/launch_app.h"
#include "app/pelorand_app.h"
#include "auth/auth_session_manager.h"
#include "auth/web_login_controller.h"
#include "auth/web_login_helper.h"
#include "demo_data.h"
#include "machine_load.h"
#include "pages/auth/login_page_view.h"
#include "platform/in_memory_secure_store.h"
#include "router/router.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_passport_site.h"
#include "theme/system_color_scheme.h"
#include "userdata/settings_preferences_store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace {

constexpr int kWaitMs = 60000;
// Time for the memory to settle after a page opened or closed.
constexpr int kSettleMs = 1500;

// VmRSS of a process in KiB, or 0 when it is gone.
qint64 residentKib(const QString& pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

double ownMiB()
{
    return double(residentKib(QStringLiteral("self"))) / 1024.0;
}

// The helper and every process below it (the web engine's own).
double treeMiB(qint64 root)
{
    QHash<QString, QString> parents;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString line = QString::fromLatin1(stat.readAll());
        const QStringList rest = line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).split(u' ');
        if (rest.size() > 1) {
            parents.insert(pid, rest.at(1));
        }
    }
    QStringList tree{QString::number(root)};
    for (qsizetype i = 0; i < tree.size(); ++i) {
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (it.value() == tree.at(i)) {
                tree.append(it.key());
            }
        }
    }
    qint64 total = 0;
    for (const QString& pid : tree) {
        total += residentKib(pid);
    }
    return double(total) / 1024.0;
}

int processCount(qint64 root)
{
    int count = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QString line = QString::fromLatin1(stat.readAll());
            const QStringList rest = line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).split(u' ');
            count += rest.size() > 1 && rest.at(1) == QString::number(root) ? 1 : 0;
        }
    }
    return count;
}

// Which of the heavy libraries are mapped into this process.
QString mappedHeavyLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return QStringLiteral("?");
    }
    const QByteArray text = maps.readAll();
    QStringList found;
    for (const char* name : {"libQt6WebEngineCore", "libGLX", "libEGL", "libGL.so", "libLLVM",
                             "libgallium", "_dri.so"}) {
        if (text.contains(name)) {
            found.append(QString::fromLatin1(name));
        }
    }
    return found.isEmpty() ? QStringLiteral("none") : found.join(QStringLiteral(", "));
}

bool waitUntil(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, kWaitMs);
}

// Counts the main window's native window being made again.
class NativeWindowWatch final : public QObject {
public:
    int remade = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::WinIdChange) {
            ++remade;
        }
        return QObject::eventFilter(object, event);
    }
};

QtMessageHandler previousHandler = nullptr;
int shareContextWarnings = 0;

void watchMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("AA_ShareOpenGLContexts"))) {
        ++shareContextWarnings;
    }
    previousHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    previousHandler = qInstallMessageHandler(watchMessages);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    FakeForumServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "the fake forum did not start\n");
        return 1;
    }
    LaunchOptions options;
    options.endpoints = FakeForumFixture::endpointsFor(server);
    registerDemoData(server, options.endpoints.forumDomain);
    const ForumEndpoints endpoints = options.endpoints;
    options.preferences =
        std::make_shared<SettingsPreferencesStore>(dir.filePath(QStringLiteral("prefs.ini")));
    options.secureStore = std::make_shared<InMemorySecureStore>();
    options.databasePath = dir.filePath(QStringLiteral("pelorand_local.sqlite"));
    options.consentOverride = []() -> QCoro::Task<std::optional<bool>> { co_return false; };
    options.systemColorScheme = std::make_shared<ManualColorScheme>();

    std::unique_ptr<LaunchedApp> launched = QCoro::waitFor(launchApp(std::move(options)));
    PelorandApp& window = *launched->window;
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    QTest::qWait(kSettleMs);
    const WId windowId = window.winId();
    NativeWindowWatch watch;
    window.installEventFilter(&watch);
    AuthSessionManager& session = *launched->session->authSessionManager;

    std::printf("platform %s, load %s\n", qPrintable(QGuiApplication::platformName()),
                machineLoad().constData());
    std::printf("mapped before any login page: %s\n", qPrintable(mappedHeavyLibraries()));
    std::printf("%-18s %10s %10s %10s %12s %8s  %s\n", "round", "before", "open", "after",
                "helper open", "procs", "mapped after");
    const double start = ownMiB();
    bool ok = true;
    for (int round = 1; round <= 4; ++round) {
        const bool signIn = round == 4;
        if (signIn) {
            FakePassportSite::install(server, endpoints, FakePassportSite::Variant::SignsIn,
                                      FakePassportSite::Filling::byScript);
        }
        const double before = ownMiB();
        window.router().open(QStringLiteral("/login"));
        auto* page = window.findChild<LoginPageView*>(QStringLiteral("login-page"));
        qint64 helperPid = 0;
        double open = 0;
        double helperOpen = 0;
        int processes = 0;
        if (!page || !waitUntil([&] {
                return page->helper() && page->helper()->state() == WebLoginHelper::State::running;
            })) {
            std::fprintf(stderr, "round %d: the helper did not start\n", round);
            ok = false;
            break;
        }
        helperPid = page->helper()->processId();
        if (signIn) {
            if (!waitUntil([&] { return session.isLoggedIn(); })) {
                std::fprintf(stderr, "round %d: the sign-in did not complete\n", round);
                ok = false;
                break;
            }
            open = ownMiB();
            helperOpen = treeMiB(helperPid);
            processes = processCount(helperPid);
            // The page closes itself after a sign-in.
            waitUntil(
                [&] { return !window.findChild<LoginPageView*>(QStringLiteral("login-page")); });
        } else {
            waitUntil([&] { return !page->controller().isLoading(); });
            QTest::qWait(kSettleMs);
            open = ownMiB();
            helperOpen = treeMiB(helperPid);
            processes = processCount(helperPid);
            window.router().pop();
        }
        if (!waitUntil([&] { return residentKib(QString::number(helperPid)) == 0; })) {
            std::fprintf(stderr, "round %d: the helper did not end\n", round);
            ok = false;
        }
        QTest::qWait(kSettleMs);
        const double after = ownMiB();
        std::printf("%-18s %8.1f MB %8.1f MB %8.1f MB %10.1f MB %8d  %s\n",
                    signIn ? "4 (signs in)" : qPrintable(QString::number(round)), before, open,
                    after, helperOpen, processes + 1, qPrintable(mappedHeavyLibraries()));
    }
    const double end = ownMiB();
    std::printf("program: %.1f MB before the first login page, %.1f MB after the last "
                "(%+.1f MB; target within 20 MB)\n",
                start, end, end - start);
    std::printf("main window: native id %s, made again %d times\n",
                window.winId() == windowId ? "unchanged" : "CHANGED", watch.remade);
    std::printf("\"AA_ShareOpenGLContexts\" warnings in the program: %d\n", shareContextWarnings);
    std::printf("signed in: %s\n", session.isLoggedIn() ? "yes" : "no");
    return ok ? 0 : 1;
}
