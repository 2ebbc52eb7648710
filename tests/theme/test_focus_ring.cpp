/*
 * Checks the focus ring at two levels: drawn straight into an image, and drawn by real buttons
 * under the applied theme. The first reads pixels back to see where the ring falls. The second
 * moves the focus by mouse and then by Tab, and counts pixels of the theme's primary colour in a
 * grab of the button.
 */
#include "theme/app_theme.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/theme_applier.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Counts exact matches only, so pixels blended by antialiasing are left out.
int pixelsOf(const QImage& image, QRgb color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == color ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class TestFocusRing final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The ring lies inside the control's box and follows its rounded corners.
    void ringStaysInsideTheShape()
    {
        QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the scan below takes any non-zero alpha as part
        // of the ring.
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            focusRing::paint(painter, QRectF(10, 10, 40, 20), 10, Qt::red);
        }
        int inside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0) {
                    continue;
                }
                QVERIFY2(x >= 10 && x < 50 && y >= 10 && y < 30,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++inside;
            }
        }
        // Without this, a ring that painted nothing would pass the bounds check.
        QVERIFY(inside > 0);
        // The rounded corner leaves the box's corner pixel free; the straight edge is drawn.
        QCOMPARE(qAlpha(image.pixel(10, 10)), 0);
        // With radius 10 the corners end at x = 20 and x = 40, so x = 30 is on the straight top
        // edge.
        QCOMPARE(image.pixel(30, 10), QColor(Qt::red).rgb());
    }

    // The style's buttons draw the ring once Tab brings the focus, not after a click.
    void styleButtonsShowTheRingAfterTab()
    {
        auto theme = std::make_shared<const AppTheme>(buildAppTheme({}, Brightness::light));
        applyAppTheme(*qApp, theme);
        const QRgb primary = theme->colorScheme.primary.rgb();
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* clicked = new QPushButton(QStringLiteral("取消"), &window);
        auto* tabbed = new QPushButton(QStringLiteral("确认"), &window);
        layout->addWidget(clicked);
        layout->addWidget(tabbed);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::mouseClick(clicked, Qt::LeftButton);
        QVERIFY(clicked->hasFocus());
        // Zero here also shows that a focused button has no primary pixels apart from the ring,
        // which makes the count after Tab meaningful.
        QCOMPARE(pixelsOf(clicked->grab().toImage(), primary), 0);

        QTest::keyClick(clicked, Qt::Key_Tab);
        QVERIFY(tabbed->hasFocus());
        QVERIFY(pixelsOf(tabbed->grab().toImage(), primary) > 20);
        QCOMPARE(pixelsOf(clicked->grab().toImage(), primary), 0);
    }
};

QTEST_MAIN(TestFocusRing)
#include "test_focus_ring.moc"
