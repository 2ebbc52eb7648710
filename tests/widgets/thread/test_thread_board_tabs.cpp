/*
 * Renders the tabs into an image and counts the pixels of the theater picture, to prove that it is
 * drawn without loading a Qt image format plugin. The process is checked for such plugins before
 * and after.
 */
#include "widgets/thread/thread_board_tabs.h"

#include <QFile>
#include <QImage>
#include <QTest>

namespace {

// Whether an image format plugin of Qt's is loaded into this process.
bool imageFormatPluginLoaded()
{
    // This path exists on Linux; where it cannot be opened the answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

class TestThreadBoardTabs final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theaterPictureIsDrawnWithoutImageFormatPlugins()
    {
        // A plugin loaded earlier would make the final check fail whatever the tabs do.
        if (imageFormatPluginLoaded()) {
            QSKIP("An image format plugin was loaded before this test.");
        }
        ThreadBoardTabs tabs;
        tabs.resize(420, tabs.sizeHint().height());
        const QImage frame = tabs.grab().toImage();

        auto* theater = tabs.findChild<ThreadBoardTab*>(QStringLiteral("thread-list-tab-theater"));
        QVERIFY(theater);
        // The picture stands above the label, in the middle of the tab.
        const QRect tab = theater->geometry();
        // The box is 16 by 16, so 256 pixels are compared with a background pixel taken near the
        // tab's corner.
        const QRect picture(tab.center().x() - 8, tab.top() + 8, 16, 16);
        const QRgb background = frame.pixel(tab.left() + 2, tab.top() + 2);
        int drawn = 0;
        for (int y = picture.top(); y <= picture.bottom(); ++y) {
            for (int x = picture.left(); x <= picture.right(); ++x) {
                drawn += frame.pixel(x, y) != background ? 1 : 0;
            }
        }
        QVERIFY2(drawn > 20, qPrintable(QStringLiteral("%1 pixels of the picture").arg(drawn)));
        QVERIFY(!imageFormatPluginLoaded());
    }
};

QTEST_MAIN(TestThreadBoardTabs)
#include "test_thread_board_tabs.moc"
