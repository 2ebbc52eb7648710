/*
 * Exercises the snack bar through its public calls: a width rule tested as a pure function, then
 * messages sent by showFloatingSnackBar into windows really shown on screen. A message travels
 * from the widget it is sent for to the nearest host around it, which puts up one bar, and the
 * tests read that bar back with currentSnackBar. Windows live on the stack and own their hosts and
 * pages, so nothing carries over between tests. Hiding and placing are checked right after the
 * call, while deletion, timeout and following a resize are polled for with the QTRY macros.
 */
#include "widgets/common/floating_snack_bar.h"
#include "widgets/common/snack_bar_host.h"

#include <QTest>
#include <QWidget>

#include <cmath>
#include <limits>

using OptionalDouble = std::optional<double>;
using OptionalInt = std::optional<int>;

namespace {

// The search goes down through all descendants, so bars inside a nested host count too. Filtering
// by visibility matters because a replaced bar can stay a child of the window for a while before
// it is deleted.
QList<FloatingSnackBar*> visibleBars(const QWidget& window)
{
    QList<FloatingSnackBar*> bars;
    for (FloatingSnackBar* bar : window.findChildren<FloatingSnackBar*>()) {
        if (bar->isVisible()) {
            bars.append(bar);
        }
    }
    return bars;
}

} // namespace

class TestSnackBarHost final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void barWidthRule_data()
    {
        QTest::addColumn<OptionalDouble>("screenWidth");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<OptionalInt>("expected");
        // A bar takes the window width less 32, capped at the maximum: 400 - 32 = 368 stays under
        // 480, while 1920 - 32 = 1888 is cut to 480.
        QTest::newRow("narrow window") << OptionalDouble(400) << 480 << OptionalInt(368);
        QTest::newRow("wide window") << OptionalDouble(1920) << 480 << OptionalInt(480);
        QTest::newRow("wider max") << OptionalDouble(1920) << 600 << OptionalInt(600);
        // The boundary of the cap: 512 - 32 is exactly 480, so both sides of the rule agree.
        QTest::newRow("exactly max plus 32") << OptionalDouble(512) << 480 << OptionalInt(480);
        // An absent width is not an error: the bar then gets the full maximum.
        QTest::newRow("no screen metrics") << OptionalDouble() << 480 << OptionalInt(480);
        // 32 - 32 leaves 0, and a width that is not positive gives no value rather than a bar of
        // zero width.
        QTest::newRow("window of 32") << OptionalDouble(32) << 480 << OptionalInt();
        QTest::newRow("not a number")
            << OptionalDouble(std::numeric_limits<double>::quiet_NaN()) << 480 << OptionalInt();
        // Infinity must give no value as well, although capping it at the maximum would yield a
        // plausible 480.
        QTest::newRow("infinite") << OptionalDouble(std::numeric_limits<double>::infinity()) << 480
                                  << OptionalInt();
    }
    void barWidthRule()
    {
        QFETCH(OptionalDouble, screenWidth);
        QFETCH(int, maxWidth);
        QFETCH(OptionalInt, expected);
        QCOMPARE(SnackBarHost::barWidth(screenWidth, maxWidth), expected);
    }

    void barIsSizedAndPlacedInTheWindow_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("expectedWidth");
        QTest::newRow("400") << 400 << 480 << 368;
        QTest::newRow("1920") << 1920 << 480 << 480;
        QTest::newRow("1920, max 600") << 1920 << 600 << 600;
    }
    void barIsSizedAndPlacedInTheWindow()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, maxWidth);
        QFETCH(int, expectedWidth);
        QWidget window;
        window.resize(windowWidth, 600);
        auto* host = new SnackBarHost(&window);
        window.show();
        // The page is added after the window was shown and is never shown itself, so a hidden
        // widget is enough to find the host.
        auto* page = new QWidget(&window);
        showFloatingSnackBar(page, QStringLiteral("已保存。"), maxWidth);
        FloatingSnackBar* bar = host->currentSnackBar();
        // QVERIFY leaves the test function when it fails, which keeps the lines below from using a
        // null bar.
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->message(), QStringLiteral("已保存。"));
        QCOMPARE(bar->barWidth(), expectedWidth);
        // Bottom centre, 12 above the bottom edge.
        const QRect visible =
            bar->geometry().marginsRemoved(QMargins(1, 1, 1, 1) * FloatingSnackBar::kShadowMargin);
        // The shadow margin is part of the widget's geometry and was taken off above, so this
        // measures the painted bar. One pixel of slack covers the rounding of integer centres.
        QVERIFY(qAbs(visible.center().x() - windowWidth / 2) <= 1);
        // QRect::bottom() is top + height - 1, hence the + 1 to get the real edge.
        QCOMPARE(window.height() - (visible.bottom() + 1), 12);
        // It follows the window when the window is resized.
        window.resize(windowWidth + 200, 500);
        // Polled, since the bar may move only after the resize has been handled. At the new height
        // of 500 the visible edge has to reach 488.
        QTRY_COMPARE(
            window.height() - (bar->geometry().bottom() + 1 - FloatingSnackBar::kShadowMargin), 12);
    }

    // A bar at the bottom that asked to be kept clear (a page's action bar) has the snack bar
    // above it, while it shows; hidden, it is not in the way.
    void barStandsAboveABottomBarKeptClear()
    {
        QWidget window;
        window.resize(800, 600);
        auto* host = new SnackBarHost(&window);
        auto* actions = new QWidget(&window);
        actions->setGeometry(0, 520, 800, 80);
        // Registered while the window is still hidden; what counts is whether the widget is
        // visible when a message is shown.
        SnackBarHost::keepClear(actions);
        window.show();
        showFloatingSnackBar(&window, QStringLiteral("已收藏。"));
        FloatingSnackBar* bar = host->currentSnackBar();
        QVERIFY(bar && bar->isVisible());
        // Captures the pointer by reference because bar is reassigned further down; a copy would
        // go on measuring the first bar after it was replaced.
        const auto visibleBottom = [&bar] {
            return bar->geometry().bottom() + 1 - FloatingSnackBar::kShadowMargin;
        };
        // The action bar starts at 520, so the snack bar ends one clearance gap above that instead
        // of at 600 - 12 = 588.
        QCOMPARE(visibleBottom(), 520 - SnackBarHost::kClearanceGap);

        actions->hide();
        showFloatingSnackBar(&window, QStringLiteral("已取消收藏。"));
        bar = host->currentSnackBar();
        QCOMPARE(window.height() - visibleBottom(), 12);
    }

    void newMessageReplacesTheShownOne()
    {
        QWidget window;
        window.resize(800, 600);
        auto* host = new SnackBarHost(&window);
        window.show();
        showFloatingSnackBar(&window, QStringLiteral("第一条"));
        // A QPointer turns null when the bar is destroyed, which is how the end of the test sees
        // that the old bar was deleted and not merely hidden.
        QPointer<FloatingSnackBar> first = host->currentSnackBar();
        showFloatingSnackBar(&window, QStringLiteral("第二条"));
        QCOMPARE(host->currentSnackBar()->message(), QStringLiteral("第二条"));
        const QList<FloatingSnackBar*> bars = visibleBars(window);
        // Checked without waiting: the old bar must be out of sight as soon as the new one is
        // shown, even if its deletion comes later.
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first()->message(), QStringLiteral("第二条"));
        QTRY_VERIFY(!first);
    }

    void barGoesAwayAfterTheDisplayTime()
    {
        QWidget window;
        window.resize(800, 600);
        auto* host = new SnackBarHost(&window);
        QCOMPARE(SnackBarHost::kDisplayTimeMs, 4000);
        // Set before the message is shown, and short so that the test need not wait out the 4000
        // ms checked above.
        host->setDisplayTime(30);
        window.show();
        showFloatingSnackBar(&window, QStringLiteral("已复制。"));
        QVERIFY(host->currentSnackBar());
        QTRY_VERIFY(!host->currentSnackBar());
        QVERIFY(visibleBars(window).isEmpty());
    }

    void nearestHostShowsIt()
    {
        QWidget window;
        window.resize(800, 600);
        auto* windowHost = new SnackBarHost(&window);
        auto* sheet = new QWidget(&window);
        sheet->setGeometry(100, 100, 400, 300);
        auto* sheetHost = new SnackBarHost(sheet);
        auto* inSheet = new QWidget(sheet);
        window.show();
        // The lookup starts at the widget itself and goes outwards: the inner widget finds the
        // sheet's host before the window's, and the window finds its own.
        QCOMPARE(SnackBarHost::of(inSheet), sheetHost);
        QCOMPARE(SnackBarHost::of(&window), windowHost);
        showFloatingSnackBar(inSheet, QStringLiteral("已点亮。"));
        QVERIFY(sheetHost->currentSnackBar());
        QVERIFY(!windowHost->currentSnackBar());
        // The width comes from the host's widget, here the sheet: 400 - 32 = 368, although the
        // window is 800 wide.
        QCOMPARE(sheetHost->currentSnackBar()->barWidth(), 368);
    }

    void withoutHostNothingHappens()
    {
        QWidget window;
        auto* page = new QWidget(&window);
        window.show();
        showFloatingSnackBar(page, QStringLiteral("失败，请稍后重试。"));
        showFloatingSnackBar(nullptr, QStringLiteral("失败，请稍后重试。"));
        showFloatingSnackBarWithMessenger(nullptr, QStringLiteral("失败，请稍后重试。"));
        // Hidden bars would be found too, so this shows that none was created under the window.
        // For the null calls the point is that they return normally.
        QVERIFY(window.findChildren<FloatingSnackBar*>().isEmpty());
    }

    void longMessageWraps()
    {
        QWidget window;
        window.resize(400, 600);
        auto* host = new SnackBarHost(&window);
        window.show();
        showFloatingSnackBar(&window, QStringLiteral("短"));
        // Kept as a number because the next message replaces this bar.
        const int oneLine = host->currentSnackBar()->height();
        // Sixty copies of one CJK character without a space, so the text has to break between
        // characters. The bar must grow in height while its width stays at 368.
        showFloatingSnackBar(&window, QString(60, QChar(0x957F)));
        QVERIFY(host->currentSnackBar()->height() > oneLine);
        QCOMPARE(host->currentSnackBar()->barWidth(), 368);
    }
};

QTEST_MAIN(TestSnackBarHost)
#include "test_snack_bar_host.moc"
