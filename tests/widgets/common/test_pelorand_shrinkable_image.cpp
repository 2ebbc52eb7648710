/*
 * Checks how PelorandShrinkableImage sizes its child: fitted to the width first, then shrunk if
 * still too tall, with a notice to tap for the full size. The layout() table tests the plain
 * calculation, and the other tests show a real widget around an empty child and compare geometry
 * and clicks. The widgets are resized to their own heightForWidth(), as a parent layout would do,
 * so the positions clicked lie where the picture and the notice really are.
 */
#include "widgets/common/pelorand_shrinkable_image.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <limits>

// Lets QtTest store this struct in a table column and fetch it again.
Q_DECLARE_METATYPE(PelorandShrinkableImageLayout)

using namespace Qt::StringLiterals;

class TestPelorandShrinkableImage final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QSizeF>("intrinsic");
        QTest::addColumn<double>("available");
        QTest::addColumn<PelorandShrinkableImageLayout>("expected");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Factors: target 0.5, trigger 1.4.
        QTest::newRow("small image stays")
            << false << QSizeF(200, 100) << 400.0
            << PelorandShrinkableImageLayout{200, 100, 200, 100, false};
        // 1000 x 500 is fitted to width 400, giving 400 x 200. That is below the trigger height of
        // 1.4 x 400 = 560, so the shrunk size repeats the displayed one.
        QTest::newRow("wide image fits the width")
            << false << QSizeF(1000, 500) << 400.0
            << PelorandShrinkableImageLayout{400, 200, 400, 200, false};
        // 1200 is above 560, so the height drops to 0.5 x 400 = 200 and the width follows in
        // proportion: 300 x 200 / 1200 = 50.
        QTest::newRow("tall image shrinks")
            << false << QSizeF(300, 1200) << 400.0
            << PelorandShrinkableImageLayout{300, 1200, 50, 200, true};
        QTest::newRow("tall image expanded")
            << true << QSizeF(300, 1200) << 400.0
            << PelorandShrinkableImageLayout{300, 1200, 300, 1200, false};
        // The height has to be above 1.4 x 400 = 560; being equal is not enough.
        QTest::newRow("exactly at the trigger")
            << false << QSizeF(100, 560) << 400.0
            << PelorandShrinkableImageLayout{100, 560, 100, 560, false};
        // Fitted to 400 x 1600 first, and only then measured against 560. The shrunk width comes
        // from the fitted size: 400 x 200 / 1600 = 50.
        QTest::newRow("scaled, then shrunk")
            << false << QSizeF(800, 3200) << 400.0
            << PelorandShrinkableImageLayout{400, 1600, 50, 200, true};
        // With 300 standing in for the width, the trigger is 420 and the target 150, so 900
        // shrinks to 150 and the width to 50.
        QTest::newRow("zero width uses the intrinsic width")
            << false << QSizeF(300, 900) << 0.0
            << PelorandShrinkableImageLayout{300, 900, 50, 150, true};
        QTest::newRow("infinite width uses the intrinsic width")
            << false << QSizeF(100, 100) << inf
            << PelorandShrinkableImageLayout{100, 100, 100, 100, false};
        QTest::newRow("nan width uses the intrinsic width")
            << false << QSizeF(300, 900) << nan
            << PelorandShrinkableImageLayout{300, 900, 50, 150, true};
    }

    void layout()
    {
        QFETCH(bool, expanded);
        QFETCH(QSizeF, intrinsic);
        QFETCH(double, available);
        QFETCH(PelorandShrinkableImageLayout, expected);
        const PelorandShrinkableImageLayout actual =
            computePelorandShrinkableImageLayout(expanded, intrinsic, available, 0.5, 1.4);
        QCOMPARE(actual.isShrunk, expected.isShrunk);
        QCOMPARE(actual.displayedWidth, expected.displayedWidth);
        QCOMPARE(actual.displayedHeight, expected.displayedHeight);
        QCOMPARE(actual.shrunkWidth, expected.shrunkWidth);
        QCOMPARE(actual.shrunkHeight, expected.shrunkHeight);
    }

    void tapExpandsUntilTheSourceChanges()
    {
        auto* child = new QWidget;
        PelorandShrinkableImage image(child);
        image.setSource(QStringLiteral("a.png"));
        image.setIntrinsicSize(QSizeF(300, 1200));
        image.resize(400, image.heightForWidth(400));
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        QVERIFY(image.isShrunk());
        QCOMPARE(child->size(), QSize(50, 200));
        // Together with the size check this makes sure the tap at x 30 below lands on the picture.
        QVERIFY(child->x() < 20);

        QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(30, 20));
        QVERIFY(image.isExpanded());
        QVERIFY(!image.isShrunk());
        // The child takes its full size at once, before anyone resizes the widget to its new
        // height.
        QCOMPARE(child->size(), QSize(300, 1200));
        QCOMPARE(image.heightForWidth(400), 1200);

        // A new source takes back the expansion, while the size set earlier still applies, so the
        // image is shrunk again.
        image.setSource(QStringLiteral("b.png"));
        QVERIFY(!image.isExpanded());
        QVERIFY(image.isShrunk());
    }

    void theNoticeIsAsWideAsTheShrunkImage_data()
    {
        QTest::addColumn<QSizeF>("intrinsic");
        QTest::addColumn<QSize>("shrunk");
        // Narrower than any caption sentence would be, and scaled down first.
        QTest::newRow("narrow") << QSizeF(300, 1200) << QSize(50, 200);
        // 500 x 800 fits to 400 x 640, which is above 560. Shrunk to a height of 200 it is 400 x
        // 200 / 640 = 125 wide.
        QTest::newRow("scaled down") << QSizeF(500, 800) << QSize(125, 200);
    }

    void theNoticeIsAsWideAsTheShrunkImage()
    {
        QFETCH(QSizeF, intrinsic);
        QFETCH(QSize, shrunk);
        auto* child = new QWidget;
        PelorandShrinkableImage image(child);
        image.setIntrinsicSize(intrinsic);
        image.resize(400, image.heightForWidth(400));
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        QVERIFY(image.isShrunk());
        const auto* notice = image.findChild<QWidget*>(u"pelorand-shrunk-image-notice"_s);
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(child->geometry(), QRect(QPoint(0, 0), shrunk));
        // The notice covers the picture and the strip below it, down to the bottom of the widget,
        // yet is no wider than the picture.
        QCOMPARE(notice->geometry(), QRect(0, 0, shrunk.width(), image.height()));
        // An icon strip below the image; the sentence is its tooltip, not painted text.
        QVERIFY(notice->height() > shrunk.height());
        QVERIFY(!notice->findChild<QLabel*>());
        QCOMPARE(notice->toolTip(), u"图片已缩小，点击展开"_s);
        QCOMPARE(notice->accessibleName(), u"图片已缩小，点击展开"_s);

        // A tap on the strip expands it.
        QTest::mouseClick(&image, Qt::LeftButton, {},
                          QPoint(shrunk.width() / 2, notice->height() - 4));
        QVERIFY(image.isExpanded());
        QVERIFY(!notice->isVisible());
        QVERIFY(child->mask().isEmpty());
    }

    void loadedSizeWinsAndTapRunsTheHandlerWhenNotShrunk()
    {
        auto* child = new QWidget;
        PelorandShrinkableImage image(child);
        int taps = 0;
        image.setTapHandler([&taps] { ++taps; });
        // On its own this size would shrink at width 400. The loaded 800 x 400 set next replaces
        // it and fits to 400 x 200, which doesn't.
        image.setIntrinsicSize(QSizeF(300, 1200));
        image.setImageSize(QSizeF(800, 400));
        image.resize(400, image.heightForWidth(400));
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        QVERIFY(!image.isShrunk());
        QCOMPARE(child->geometry(), QRect(0, 0, 400, 200));
        QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(10, 10));
        // The handler runs when there is nothing to expand, and the tap leaves the expanded state
        // alone.
        QCOMPARE(taps, 1);
        QVERIFY(!image.isExpanded());
    }

    void withoutSizeShowsTheChildUnchanged()
    {
        auto* child = new QWidget;
        child->setFixedHeight(40);
        PelorandShrinkableImage image(child);
        image.resize(300, image.heightForWidth(300));
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        // With neither a declared nor a loaded size there is no layout to work out, so the child's
        // own height of 40 counts and it fills the width.
        QVERIFY(!image.layoutForWidth(300));
        QCOMPARE(image.heightForWidth(300), 40);
        QCOMPARE(child->width(), 300);
    }

    void hugeDeclaredSizesStayWithinWidgetSizes_data()
    {
        QTest::addColumn<QSizeF>("declared");
        QTest::newRow("height beyond int") << QSizeF(100, 1e20);
        QTest::newRow("both beyond int") << QSizeF(1e300, 1e300);
        // Height divided by width would be 1e310, more than a double can hold, so a ratio worked
        // out that way becomes infinite.
        QTest::newRow("tiny width, huge height") << QSizeF(1e-300, 1e10);
    }
    void hugeDeclaredSizesStayWithinWidgetSizes()
    {
        QFETCH(QSizeF, declared);
        // Shrunk, and shown whole.
        for (double trigger : {1.4, 1e300}) {
            auto* child = new QWidget;
            PelorandShrinkableImage image(child);
            // The trigger comes first here, the other way round from
            // computePelorandShrinkableImageLayout(), which takes the target first.
            image.setWidthFactors(trigger, 0.5);
            image.setIntrinsicSize(declared);
            image.resize(300, 200);
            const int height = image.heightForWidth(300);
            QVERIFY(height > 0);
            // QWIDGETSIZE_MAX is the largest size Qt allows a widget. The reported height may pass
            // it by up to 200, but the child itself may not.
            QVERIFY(height <= QWIDGETSIZE_MAX + 200);
            QVERIFY(child->height() <= QWIDGETSIZE_MAX);
        }
    }
};

QTEST_MAIN(TestPelorandShrinkableImage)
#include "test_pelorand_shrinkable_image.moc"
