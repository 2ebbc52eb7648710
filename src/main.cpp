#include "network/api_config.h"
#include "network/forum_endpoints.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pelorand"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELORAND_VERSION));

    ApiConfig::setEndpoints(ForumEndpoints::fromEnvironment());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pelorand"));
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}
