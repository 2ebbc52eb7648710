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

    void shapedCutsThePictureToItsShape_data()
    {
        QTest::addColumn<bool>("ellipse");
        QTest::addColumn<QPoint>("outside");
        QTest::newRow("rounded box") << false << QPoint(0, 29);
        QTest::newRow("ellipse") << true << QPoint(39, 0);
    }

    void shapedCutsThePictureToItsShape()
    {
        QFETCH(bool, ellipse);
        QFETCH(QPoint, outside);
        // Left third red, the rest green: the middle of a wide picture covers the box.
        QImage image(300, 100, QImage::Format_RGB32);
        image.fill(Qt::green);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                image.setPixelColor(x, y, Qt::red);
            }
        }
        const QSize box(40, 30);
        const QPixmap pixmap =
            ellipse ? ellipseCoverPixmap(image, box) : roundedCoverPixmap(image, box, 10);
        const QImage shown = pixmap.toImage();
        QCOMPARE(shown.size(), box);
        QVERIFY(shown.hasAlphaChannel());
        QCOMPARE(shown.pixelColor(20, 15), QColor(Qt::green));
        QCOMPARE(shown.pixelColor(outside).alpha(), 0);
        // The edge is smooth: partly covered pixels where the shape crosses them.
        bool partly = false;
        for (int x = 0; x < 20 && !partly; ++x) {
            const int alpha = shown.pixelColor(x, 0).alpha();
            partly = alpha > 0 && alpha < 255;
        }
        QVERIFY(partly);

        // Cut once: the same picture, size and shape come from the cache; another shape, size
        // or screen is cut anew.
        const QPixmap again =
            ellipse ? ellipseCoverPixmap(image, box) : roundedCoverPixmap(image, box, 10);
        QCOMPARE(again.cacheKey(), pixmap.cacheKey());
        QVERIFY((ellipse ? roundedCoverPixmap(image, box, 10) : ellipseCoverPixmap(image, box))
                    .cacheKey() != pixmap.cacheKey());
        QVERIFY(roundedCoverPixmap(image, QSize(40, 31), 10).cacheKey() != pixmap.cacheKey());
        const QPixmap sharp = ellipse ? ellipseCoverPixmap(image, box * 2, 2)
                                      : roundedCoverPixmap(image, box * 2, 20, 2);
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QCOMPARE(sharp.deviceIndependentSize(), QSizeF(box));
    }

    void nothingForAnEmptyBoxOrPicture()
    {
        QVERIFY(coverPixmap(QImage(), QSize(40, 40)).isNull());
        QImage image(10, 10, QImage::Format_RGB32);
        QVERIFY(coverPixmap(image, QSize()).isNull());
        QVERIFY(roundedCoverPixmap(QImage(), QSize(40, 40), 8).isNull());
        QVERIFY(ellipseCoverPixmap(image, QSize()).isNull());
    }
};

QTEST_MAIN(TestCoverPixmap)
#include "test_cover_pixmap.moc"
