// Build-time tool: renders the built-in emotion pictures from their SVG sources to 64 x 64 PNG.
// Usage: pelorand_emotion_render <output folder> <svg>...
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Exits with 2 when fewer than one folder and one SVG are given, and with 1 on the first folder,
// read or write failure. Pictures written before a failure stay in the folder.
int main(int argc, char** argv)
{
    // Must come before the QGuiApplication, which picks its platform plugin while being
    // constructed; "offscreen" lets the tool run on a build machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: pelorand_emotion_render <output folder> <svg>...\n");
        return 2;
    }
    const QDir output(arguments.at(1));
    if (!QDir().mkpath(output.path())) {
        return 1;
    }
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        QSvgRenderer renderer(arguments.at(i));
        if (!renderer.isValid()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(i)));
            return 1;
        }
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, 64, 64));
        painter.end();
        // Only the last suffix is dropped, so "a.b.svg" becomes "a.b.png". Sources with the same
        // base name in different folders overwrite one another.
        const QString name = QFileInfo(arguments.at(i)).completeBaseName() + QStringLiteral(".png");
        if (!image.save(output.filePath(name), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
