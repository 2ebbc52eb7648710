/*
 * Checks how postImageLayoutSize() turns a declared picture size into the one to reserve: ordinary
 * sizes pass unchanged, extreme ones are limited, and unusable ones give no size.
 */
#include "widgets/post/post_image_layout_size.h"

#include <QTest>

#include <limits>

class TestPostImageLayoutSize final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void declaredSizesAreClampedBeforeLayout_data()
    {
        QTest::addColumn<QSizeF>("declared");
        QTest::addColumn<QSizeF>("reserved");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("everyday") << QSizeF(640, 480) << QSizeF(640, 480);
        QTest::newRow("tall but sane") << QSizeF(800, 6000) << QSizeF(800, 6000);
        QTest::newRow("wide but sane") << QSizeF(4000, 200) << QSizeF(4000, 200);
        // The long side is cut to 16384 and the short one raised to 16384 / 50 = 327.68, a ratio
        // of 50 to 1.
        QTest::newRow("hairline") << QSizeF(100000, 1) << QSizeF(16384, 327.68);
        QTest::newRow("strip") << QSizeF(1, 100000) << QSizeF(327.68, 16384);
        // Both sides shrink by 16384 / 40000 = 0.4096, so 20000 becomes 8192.
        QTest::newRow("huge keeps its shape") << QSizeF(40000, 20000) << QSizeF(16384, 8192);
        // A default QSizeF is invalid and stands for "no size". QSizeF(120, 0) would count as
        // valid.
        QTest::newRow("zero") << QSizeF(120, 0) << QSizeF();
        QTest::newRow("negative") << QSizeF(-40, 90) << QSizeF();
        QTest::newRow("not a number") << QSizeF(nan, 90) << QSizeF();
        QTest::newRow("infinite") << QSizeF(inf, 90) << QSizeF();
    }

    void declaredSizesAreClampedBeforeLayout()
    {
        QFETCH(QSizeF, declared);
        QFETCH(QSizeF, reserved);
        const std::optional<QSizeF> size = postImageLayoutSize(declared);
        QCOMPARE(size.has_value(), reserved.isValid());
        if (size) {
            // The limited sides are computed fractions, so they are compared with a relative
            // tolerance.
            QVERIFY2(qFuzzyCompare(size->width(), reserved.width()) &&
                         qFuzzyCompare(size->height(), reserved.height()),
                     qPrintable(QStringLiteral("%1 x %2").arg(size->width()).arg(size->height())));
        }
        QVERIFY(!postImageLayoutSize(std::nullopt));
    }
};

QTEST_MAIN(TestPostImageLayoutSize)
#include "test_post_image_layout_size.moc"
