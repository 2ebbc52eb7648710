#include "widgets/common/cover_pixmap.h"

#include <QImage>
#include <QTest>

class TestCoverPixmap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coversTheBoxWithTheMiddle()
    {
        // Left third red, middle green, right third blue: a square box shows the middle.
        QImage image(300, 100, QImage::Format_RGB32);
        image.fill(Qt::green);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                image.setPixelColor(x, y, Qt::red);
                image.setPixelColor(x + 200, y, Qt::blue);
            }
        }
        const QImage shown = coverPixmap(image, QSize(40, 40)).toImage();
        QCOMPARE(shown.size(), QSize(40, 40));
        QCOMPARE(shown.pixelColor(20, 20), QColor(Qt::green));
        QCOMPARE(shown.pixelColor(1, 1), QColor(Qt::green));
    }

    void nothingForAnEmptyBoxOrPicture()
    {
        QVERIFY(coverPixmap(QImage(), QSize(40, 40)).isNull());
        QImage image(10, 10, QImage::Format_RGB32);
        QVERIFY(coverPixmap(image, QSize()).isNull());
    }
};

QTEST_MAIN(TestCoverPixmap)
#include "test_cover_pixmap.moc"
