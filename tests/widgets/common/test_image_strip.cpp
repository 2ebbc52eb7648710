/*
 * Checks a horizontal strip of image tiles: how wide a tile gets for a given strip width, when the
 * fade at the right edge shows, and which tiles answer a click. No test hands the strip a loader,
 * so the checks rest on geometry, scroll position and signals.
 */
#include "widgets/common/image_strip.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QList<QUrl> sources(int count)
{
    QList<QUrl> out;
    for (int i = 0; i < count; ++i) {
        out.append(QUrl(u"https://img.vizu.test/%1.jpg"_s.arg(i)));
    }
    return out;
}

} // namespace

class TestImageStrip final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tileWidthFollowsTheShareWithinBounds_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("tile");
        // The middle row gives 144 / 200 = 0.72; that share would be 72 at width 100 and 432 at
        // 600, so the bounds 120 and 180 decide there.
        QTest::newRow("narrow: the least") << 100 << 120;
        QTest::newRow("share") << 200 << 144;
        QTest::newRow("wide: the most") << 600 << 180;
    }

    void tileWidthFollowsTheShareWithinBounds()
    {
        QFETCH(int, width);
        QFETCH(int, tile);
        ImageStrip strip(nullptr, sources(3), {});
        // The strip is never shown, and Qt holds back a hidden widget's resize event, so the width
        // must be right without one.
        strip.resize(width, 160);
        QCOMPARE(strip.tileWidth(), tile);
        QCOMPARE(strip.height(), 160);
    }

    void fadeShowsWhileMoreThanFourRemain()
    {
        ImageStrip single(nullptr, sources(1), {});
        single.resize(100, 160);
        single.show();
        QVERIFY(!single.showsRightFade());

        ImageStrip strip(nullptr, sources(3), {});
        strip.resize(300, 160);
        strip.show();
        QScrollBar* bar = strip.scrollArea()->horizontalScrollBar();
        // The scroll range may only be there after layout, and the positions below are counted
        // from its end.
        QTRY_VERIFY(bar->maximum() > 0);
        QVERIFY(strip.showsRightFade());
        // Five pixels remain here and four in the next step, which pins the limit: the fade needs
        // more than four.
        bar->setValue(bar->maximum() - 5);
        QVERIFY(strip.showsRightFade());
        bar->setValue(bar->maximum() - 4);
        QVERIFY(!strip.showsRightFade());
        bar->setValue(0);
        QVERIFY(strip.showsRightFade());
    }

    void addressesThatAreNotWebAddressesTakeNoTap()
    {
        // Without a loader every tile shows its broken picture and none opens the gallery.
        ImageStrip strip(nullptr, {QUrl(u"file:///etc/passwd"_s)}, {});
        strip.resize(300, 160);
        strip.show();
        QSignalSpy taps(&strip, &ImageStrip::tileTapped);
        QWidget* tile = strip.findChild<QWidget*>(u"image-strip-tile-0"_s);
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(taps.size(), 0);
    }
};

QTEST_MAIN(TestImageStrip)
#include "test_image_strip.moc"
