#include "app/launch_app.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Pelorand"));
    QCoreApplication::setApplicationName(QStringLiteral("Pelorand"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELORAND_VERSION));

    LaunchOptions options;
    options.endpoints = ForumEndpoints::fromEnvironment();

    std::unique_ptr<LaunchedApp> launched;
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
    launched.reset();
    return status;
}
