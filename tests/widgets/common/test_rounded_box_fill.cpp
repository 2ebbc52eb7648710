/*
 * Compares fillRoundedBox() pixel by pixel with the same box drawn as a single antialiased
 * QPainterPath. Both are painted in an opaque colour on transparent images, so the alpha of a
 * pixel tells how much of it the shape covers. Further tests check that the painter keeps its
 * render hint and brush and that an empty box leaves no mark.
 */
#include "widgets/common/rounded_box_fill.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

// The same box as one antialiased path, corner by corner.
QPainterPath referencePath(const QRectF& box, const CornerRadii& radii)
{
    // Caps each radius at half the shorter side, so opposite corners cannot overlap. A 30 x 16 box
    // with radii of 40 gets min(30, 16) / 2 = 8 at each corner and becomes a pill.
    const double limit = std::min(box.width(), box.height()) / 2;
    const double tl = std::min(radii.topLeft, limit);
    const double tr = std::min(radii.topRight, limit);
    const double br = std::min(radii.bottomRight, limit);
    const double bl = std::min(radii.bottomLeft, limit);
    QPainterPath path;
    path.moveTo(box.left() + tl, box.top());
    path.lineTo(box.right() - tr, box.top());
    // arcTo() takes the square around the whole circle, hence 2 * tr. Angles start at three
    // o'clock and run counter-clockwise, so 90 with a sweep of -90 goes clockwise from the top to
    // the right side.
    path.arcTo(box.right() - 2 * tr, box.top(), 2 * tr, 2 * tr, 90, -90);
    path.lineTo(box.right(), box.bottom() - br);
    path.arcTo(box.right() - 2 * br, box.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
    path.lineTo(box.left() + bl, box.bottom());
    path.arcTo(box.left(), box.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
    path.lineTo(box.left(), box.top() + tl);
    path.arcTo(box.left(), box.top(), 2 * tl, 2 * tl, 180, -90);
    path.closeSubpath();
    return path;
}

QImage blank()
{
    // Large enough for the boxes of the data rows with empty pixels left around them; the tallest
    // ends at y = 226 of 240.
    QImage image(120, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

class TestRoundedBoxFill : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fillsTheSameShapeAsOnePath_data()
    {
        QTest::addColumn<QRect>("box");
        QTest::addColumn<double>("topLeft");
        QTest::addColumn<double>("topRight");
        QTest::addColumn<double>("bottomRight");
        QTest::addColumn<double>("bottomLeft");
        // A message bubble, tall: the sender's lower corner is the small one.
        QTest::newRow("bubble, left") << QRect(4, 6, 100, 220) << 20.0 << 20.0 << 20.0 << 8.0;
        QTest::newRow("bubble, right") << QRect(4, 6, 100, 220) << 20.0 << 20.0 << 8.0 << 20.0;
        QTest::newRow("one line") << QRect(0, 0, 90, 41) << 20.0 << 20.0 << 20.0 << 8.0;
        QTest::newRow("square corners") << QRect(10, 10, 50, 50) << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("radii beyond half") << QRect(10, 10, 30, 16) << 40.0 << 40.0 << 40.0 << 40.0;
        QTest::newRow("uneven all round") << QRect(3, 5, 77, 133) << 5.0 << 17.0 << 31.0 << 2.0;
    }

    void fillsTheSameShapeAsOnePath()
    {
        QFETCH(QRect, box);
        QFETCH(double, topLeft);
        QFETCH(double, topRight);
        QFETCH(double, bottomRight);
        QFETCH(double, bottomLeft);
        // The order is clockwise from the top left; swapping two values would still compile.
        const CornerRadii radii{topLeft, topRight, bottomRight, bottomLeft};
        const QColor color(40, 90, 200);

        QImage filled = blank();
        {
            // The inner scope ends the painter before the pixels of its image are read.
            QPainter painter(&filled);
            fillRoundedBox(painter, box, radii, color);
        }
        QImage reference = blank();
        {
            QPainter painter(&reference);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(referencePath(QRectF(box), radii), color);
        }
        int partly = 0;
        for (int y = 0; y < reference.height(); ++y) {
            for (int x = 0; x < reference.width(); ++x) {
                const int want = qAlpha(reference.pixel(x, y));
                const int got = qAlpha(filled.pixel(x, y));
                // QRect::contains() takes whole pixels: a box at x = 4 with width 100 holds 4 to
                // 103. Antialiasing must not spill past that.
                if (!box.contains(x, y)) {
                    QCOMPARE(got, 0);
                    continue;
                }
                // Nothing outside the shape; inside and on its smooth edge, within rounding.
                if (want == 0) {
                    QCOMPARE(got, 0);
                    continue;
                }
                // Counts the pixels the reference covers only in part, which is its smooth edge.
                if (want < 255) {
                    ++partly;
                }
                // The two ways of drawing may round coverage differently, so up to 8 of 255
                // levels, about 3 percent, is accepted.
                QVERIFY2(
                    std::abs(got - want) <= 8,
                    qPrintable(
                        QStringLiteral("(%1, %2): %3 for %4").arg(x).arg(y).arg(got).arg(want)));
            }
        }
        // Compares two truth values: soft pixels exist exactly when some corner is rounded.
        // Straight edges lie on whole pixels and give none, so the square box must count 0. This
        // also proves that the rounded rows really tested an edge.
        QCOMPARE(partly > 0, topLeft + topRight + bottomRight + bottomLeft > 0);
        // The colour itself, where the box is whole.
        QCOMPARE(filled.pixelColor(box.center()), color);
    }

    void leavesThePainterAsItWas()
    {
        QImage image = blank();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::red);
        // The fill colour differs from the brush set above, so a brush left behind by the call
        // would show.
        fillRoundedBox(painter, QRect(0, 0, 60, 60), {10, 10, 10, 10}, Qt::blue);
        QVERIFY(painter.testRenderHint(QPainter::Antialiasing));
        QCOMPARE(painter.brush().color(), QColor(Qt::red));
    }

    void nothingForAnEmptyBox()
    {
        QImage image = blank();
        {
            QPainter painter(&image);
            fillRoundedBox(painter, QRect(10, 10, 0, 40), {10, 10, 10, 10}, Qt::blue);
        }
        // Compares the whole image, so a stray pixel anywhere would fail the test.
        QCOMPARE(image, blank());
    }
};

QTEST_MAIN(TestRoundedBoxFill)
#include "test_rounded_box_fill.moc"
