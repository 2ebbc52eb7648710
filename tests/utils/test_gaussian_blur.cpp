/*
 * Checks gaussianBlurred() by its visible properties rather than against a stored picture: a flat
 * colour stays flat, a sharp edge spreads as a Gaussian predicts, and a tiny sigma leaves the
 * image as it was. Small tolerances allow for rounding and approximation.
 */
#include "utils/gaussian_blur.h"

#include <QPainter>
#include <QTest>

namespace {

QImage filled(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

} // namespace

class TestGaussianBlur final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void flatImageStaysFlatAndKeepsItsSize_data()
    {
        QTest::addColumn<double>("sigma");
        QTest::newRow("small sigma, no shrinking") << 2.0;
        QTest::newRow("backdrop sigma") << 18.0;
    }
    void flatImageStaysFlatAndKeepsItsSize()
    {
        QFETCH(double, sigma);
        QImage image = filled({331, 97}, QColor(30, 120, 200, 255));
        image.setDevicePixelRatio(2);
        const QImage blurred = gaussianBlurred(image, sigma);
        QCOMPARE(blurred.size(), image.size());
        QCOMPARE(blurred.devicePixelRatio(), 2.0);
        // Two opposite corners and the middle: a blur that mixed in transparent pixels from beyond
        // the border would darken the corners or lower their alpha.
        for (const QPoint point : {QPoint(0, 0), QPoint(330, 96), QPoint(165, 48)}) {
            const QColor color = blurred.pixelColor(point);
            QVERIFY2(qAbs(color.red() - 30) <= 1 && qAbs(color.green() - 120) <= 1 &&
                         qAbs(color.blue() - 200) <= 1 && color.alpha() == 255,
                     qPrintable(color.name(QColor::HexArgb)));
        }
    }

    void edgeSpreadsAsAGaussianDoes()
    {
        // Black on the left half, white on the right: the blurred step crosses half grey at
        // the edge and is still close to black and white three sigmas away.
        QImage image = filled({400, 40}, Qt::black);
        // The temporary painter is destroyed at the end of this statement, so painting is over
        // before the blur reads the image.
        QPainter(&image).fillRect(200, 0, 200, 40, Qt::white);
        const double sigma = 18;
        const QImage blurred = gaussianBlurred(image, sigma);
        // Row 20 is half-way down the 40 rows, away from the top and bottom borders.
        const auto grey = [&](int x) { return qGray(blurred.pixel(x, 20)); };
        QVERIFY2(qAbs(grey(200) - 128) <= 24, qPrintable(QString::number(grey(200))));
        // One sigma into the white side a Gaussian gives about 84 %.
        QVERIFY2(qAbs(grey(218) - 214) <= 24, qPrintable(QString::number(grey(218))));
        // Three sigmas are 54 pixels, so this samples x = 146 and the next line x = 254.
        QVERIFY(grey(200 - 3 * 18) <= 12);
        QVERIFY(grey(200 + 3 * 18) >= 243);
        // Both points lie about 190 pixels from the edge, more than ten sigmas, so the colours
        // must be exactly black and white.
        QVERIFY(grey(10) == 0 && grey(390) == 255);
    }

    void tinySigmaChangesNothing()
    {
        QImage image = filled({8, 8}, Qt::red);
        image.setPixelColor(3, 3, Qt::blue);
        QCOMPARE(gaussianBlurred(image, 0.2), image);
    }
};

QTEST_MAIN(TestGaussianBlur)
#include "test_gaussian_blur.moc"
