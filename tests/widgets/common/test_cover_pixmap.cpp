#include "widgets/common/cover_pixmap.h"

#include "services/media/decoded_image.h"

#include <QImage>
#include <QTest>

#include <memory>

namespace {

std::shared_ptr<const DecodedImage> pictureOf(const QImage& image)
{
    return std::make_shared<const DecodedImage>(DecodedImage{image, QSizeF(image.size()), {}, {}});
}

} // namespace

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
        const std::shared_ptr<const DecodedImage> picture = pictureOf(image);
        const QPixmap pixmap =
            ellipse ? ellipseCoverPixmap(picture, box) : roundedCoverPixmap(picture, box, 10);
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

        // Cut once: the same picture, size and shape come from the cache; another shape, size,
        // screen or picture (even of the same pixels) is cut anew.
        const QPixmap again =
            ellipse ? ellipseCoverPixmap(picture, box) : roundedCoverPixmap(picture, box, 10);
        QCOMPARE(again.cacheKey(), pixmap.cacheKey());
        QVERIFY((ellipse ? roundedCoverPixmap(picture, box, 10) : ellipseCoverPixmap(picture, box))
                    .cacheKey() != pixmap.cacheKey());
        QVERIFY(roundedCoverPixmap(picture, QSize(40, 31), 10).cacheKey() != pixmap.cacheKey());
        QVERIFY((ellipse ? ellipseCoverPixmap(pictureOf(image), box)
                         : roundedCoverPixmap(pictureOf(image), box, 10))
                    .cacheKey() != pixmap.cacheKey());
        const QPixmap sharp = ellipse ? ellipseCoverPixmap(picture, box * 2, 2)
                                      : roundedCoverPixmap(picture, box * 2, 20, 2);
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QCOMPARE(sharp.deviceIndependentSize(), QSizeF(box));
    }

    void nothingForAnEmptyBoxOrPicture()
    {
        QVERIFY(coverPixmap(QImage(), QSize(40, 40)).isNull());
        QImage image(10, 10, QImage::Format_RGB32);
        QVERIFY(coverPixmap(image, QSize()).isNull());
        QVERIFY(roundedCoverPixmap(pictureOf(QImage()), QSize(40, 40), 8).isNull());
        QVERIFY(roundedCoverPixmap(nullptr, QSize(40, 40), 8).isNull());
        QVERIFY(ellipseCoverPixmap(pictureOf(image), QSize()).isNull());
    }

    // The cut of a picture is shared while the picture lives and goes once it has gone, at the
    // next cut: a long reading lets go of the avatars of every page it left, and their cuts must
    // not stay behind, unreachable, for as long as the program runs.
    void aCutGoesWithItsPicture()
    {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QSize box(40, 40);
        std::shared_ptr<const DecodedImage> picture = pictureOf(image);
        const QPixmap cut = roundedCoverPixmap(picture, box, 8);
        // Shared with the cache while its picture lives.
        QVERIFY(!cut.isDetached());
        QVERIFY(!roundedCoverPixmap(pictureOf(image), box, 8).isNull());
        QVERIFY(!cut.isDetached());

        picture.reset();
        QVERIFY(!ellipseCoverPixmap(pictureOf(image), box).isNull());
        QVERIFY(cut.isDetached());
    }
};

QTEST_MAIN(TestCoverPixmap)
#include "test_cover_pixmap.moc"
