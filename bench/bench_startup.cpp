// Time from process start to the first shown frame of the root window, with empty stores,
// and the resident memory at that point. Run offscreen: QT_QPA_PLATFORM=offscreen.
#include "app/launch_app.h"
#include "app/pelorand_app.h"
#include "userdata/in_memory_preferences_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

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

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QTemporaryDir dir;

    LaunchOptions options;
    options.preferences = std::make_shared<InMemoryPreferencesStore>();
    options.databasePath = dir.filePath(QStringLiteral("pelorand_local.sqlite"));
    options.consentOverride = []() -> QCoro::Task<std::optional<bool>> { co_return false; };

    std::unique_ptr<LaunchedApp> launched;
    QCoro::Task<> launch = runLaunch(
        std::move(options),
        [&launched, &clock](std::unique_ptr<LaunchedApp> started) {
            launched = std::move(started);
            // The first frame is drawn on the next turn of the event loop.
            QTimer::singleShot(0, qApp, [&clock] {
                std::printf("first frame: %lld ms\nresident memory: %s\n",
                            static_cast<long long>(clock.elapsed()), residentMemory().constData());
                QCoreApplication::quit();
            });
        },
        [](const QString& error) {
            std::fprintf(stderr, "start-up failed: %s\n", error.toUtf8().constData());
            QCoreApplication::exit(1);
        });
    const int status = QApplication::exec();
    launched.reset();
    return status;
}
