/*
 * Sets up the application, reads the forum endpoints and runs the launch as a coroutine alongside
 * the event loop. The launched application is handed back through a callback and held in main()
 * until the loop ends.
 */
#include "app/launch_app.h"
#include "app/ui_binding.h"
#include "utils/joined_thread.h"
#include "widgets/video/qt_multimedia_video_backend.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    endGlobalThreadPoolWithApplication();
    QCoreApplication::setOrganizationName(QStringLiteral("Pelorand"));
    QCoreApplication::setApplicationName(QStringLiteral("Pelorand"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELORAND_VERSION));

    initializeUiBinding();

    const Result<ForumEndpoints> endpoints = ForumEndpoints::fromEnvironment();
    // The event loop is not running yet, so this failure shows its own modal box and returns
    // directly.
    if (endpoints.isFailure()) {
        qCritical().noquote() << "Failed to start:" << endpoints.message();
        QMessageBox::critical(nullptr, QStringLiteral("Pelorand"), endpoints.message());
        return 1;
    }
    routeVideoThroughDevelopmentProxy(endpoints.data());
    LaunchOptions options;
    options.endpoints = endpoints.data();

    // Declared before the task, because the success callback writes to it by reference.
    std::unique_ptr<LaunchedApp> launched;
    // The error callback defers its work to the event loop: runLaunch may fail before exec()
    // starts, when a call to exit() would have no effect.
    QCoro::Task<> launch = runLaunch(
        std::move(options),
        [&launched](std::unique_ptr<LaunchedApp> app) { launched = std::move(app); },
        [](const QString& error) {
            // Never leave a process without a window: say what failed, then exit.
            QTimer::singleShot(0, qApp, [error] {
                QMessageBox::critical(nullptr, QStringLiteral("Pelorand"),
                                      QStringLiteral("程序启动失败：%1").arg(error));
                QCoreApplication::exit(1);
            });
        });
    const int status = QApplication::exec();
    // Destroyed while the QApplication still exists, and before the last events are dealt with.
    // After a failed launch it is null and this does nothing.
    launched.reset();
    finishLeftOverEvents();
    return status;
}
