#include "support/ui/shown_test_window.h"
#include "widgets/common/cross_fade_switcher.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QTest>

#include <cmath>

namespace {

// A page that asks for a fixed size; a width of -1 asks for none, as an empty widget does.
class SizedPage final : public QWidget {
public:
    explicit SizedPage(int width)
        : m_hint(width < 0 ? QSize() : QSize(width, 30))
    {}
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

} // namespace

class TestCrossFadeSwitcher final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Where the pages are while a switch runs and once it has ended.
    void switches_data()
    {
        QTest::addColumn<double>("slide");
        QTest::addColumn<int>("fromWidth");
        QTest::addColumn<int>("toWidth");
        // Switch back to the first page at once: the second's switch is cut short.
        QTest::addColumn<bool>("switchBack");
        QTest::newRow("slide in, small to large") << 0.08 << 10 << 200 << false;
        QTest::newRow("slide out, large to small") << 0.08 << 200 << 10 << false;
        QTest::newRow("slide in from an empty page") << 0.08 << -1 << 120 << false;
        QTest::newRow("slide out to an empty page") << 0.08 << 120 << -1 << false;
        QTest::newRow("slide cut short") << 0.5 << 10 << 200 << true;
        QTest::newRow("fade only") << 0.0 << 200 << 10 << false;
        QTest::newRow("fade only, cut short") << 0.0 << 10 << 200 << true;
    }

    void switches()
    {
        QFETCH(double, slide);
        QFETCH(int, fromWidth);
        QFETCH(int, toWidth);
        QFETCH(bool, switchBack);
        const std::unique_ptr<QWidget> window = showTestWindow(400, 100);
        QVERIFY(window);
        auto* switcher = new CrossFadeSwitcher(200);
        switcher->setSlideFraction(slide);
        auto* row = new QHBoxLayout(window.get());
        row->addStretch(1);
        row->addWidget(switcher);
        auto* from = new SizedPage(fromWidth);
        auto* to = new SizedPage(toWidth);
        switcher->addPage(from);
        switcher->addPage(to);
        QTRY_COMPARE(switcher->width(), std::max(0, fromWidth));

        switcher->setCurrentIndex(1);
        QVERIFY(switcher->isSwitching());
        QVERIFY(from->isHidden());
        // The new page starts out transparent, and as far to the right as the slide says.
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(to->graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->opacity(), 0.0);
        QCOMPARE(to->x(), int(std::lround(slide * to->width())));
        // A slide keeps room for the page that leaves.
        const int during = std::max(0, slide > 0 ? std::max(fromWidth, toWidth) : toWidth);
        QCOMPARE(std::max(0, switcher->sizeHint().width()), during);
        QTRY_COMPARE(switcher->width(), during);

        QWidget* shown = to;
        QWidget* left = from;
        if (switchBack) {
            switcher->setCurrentIndex(0);
            QCOMPARE(to->pos(), QPoint(0, 0));
            QVERIFY(!to->graphicsEffect());
            std::swap(shown, left);
        }
        QTRY_VERIFY(!switcher->isSwitching());
        // At rest: in place, opaque, and sized to the page shown.
        QCOMPARE(shown->pos(), QPoint(0, 0));
        QVERIFY(!shown->graphicsEffect());
        QVERIFY(shown->isVisible());
        QVERIFY(left->isHidden());
        QCOMPARE(switcher->currentPage(), shown);
        QCOMPARE(switcher->sizeHint(), shown->sizeHint());
        QTRY_COMPARE(switcher->width(), std::max(0, shown->sizeHint().width()));
        QCOMPARE(shown->width(), switcher->width());
    }

    // The first page shows with the switcher; added before the switcher is on screen, it is not
    // styled until it gets there.
    void firstPageShowsWithTheSwitcher_data()
    {
        QTest::addColumn<bool>("switcherShown");
        QTest::addColumn<bool>("pageHiddenBefore");
        QTest::newRow("added before the switcher shows") << false << false;
        QTest::newRow("hidden on purpose, added before the switcher shows") << false << true;
        QTest::newRow("added to a switcher on screen") << true << false;
    }

    void firstPageShowsWithTheSwitcher()
    {
        QFETCH(bool, switcherShown);
        QFETCH(bool, pageHiddenBefore);
        QWidget window;
        window.resize(300, 80);
        auto* switcher = new CrossFadeSwitcher(200, &window);
        if (switcherShown) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        auto* page = new SizedPage(100);
        if (pageHiddenBefore) {
            page->hide();
        }
        switcher->addPage(page);
        switcher->addPage(new SizedPage(50));
        QCOMPARE(page->testAttribute(Qt::WA_WState_Polished), switcherShown || pageHiddenBefore);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(page->isVisible());
        QCOMPARE(switcher->currentPage(), page);
    }
};

QTEST_MAIN(TestCrossFadeSwitcher)
#include "test_cross_fade_switcher.moc"
