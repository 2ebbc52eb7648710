#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pelorand"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELORAND_VERSION));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pelorand"));
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}
