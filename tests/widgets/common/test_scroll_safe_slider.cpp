#include "widgets/common/scroll_safe_slider.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

// Scrolling a page past a slider leaves its value and lets the wheel go on to the page (an
// ignored wheel event goes to the parent); a slider the user chose takes the wheel.
class TestScrollSafeSlider final : public QObject {
    Q_OBJECT

private:
    // Whether the slider kept the event.
    static bool wheelDown(QWidget* widget)
    {
        const QPointF at = QPointF(widget->rect().center());
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
        return event.isAccepted();
    }

private Q_SLOTS:
    void wheelGoesToThePageUntilTheUserChoosesTheSlider()
    {
        QWidget window;
        auto* slider = new ScrollSafeSlider(Qt::Horizontal, &window);
        auto* other = new QWidget(&window);
        other->setFocusPolicy(Qt::StrongFocus);
        slider->setRange(0, 100);
        slider->setValue(50);
        slider->resize(200, 30);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The window opening may focus the slider: not the user's choice.
        slider->setFocus(Qt::ActiveWindowFocusReason);
        QVERIFY(!slider->takesWheel());
        QVERIFY(!wheelDown(slider));
        QCOMPARE(slider->value(), 50);

        other->setFocus(Qt::OtherFocusReason);
        slider->setFocus(Qt::MouseFocusReason);
        if (!slider->hasFocus()) {
            QSKIP("no focus without an active window on this platform");
        }
        QVERIFY(slider->takesWheel());
        QVERIFY(wheelDown(slider));
        QVERIFY(slider->value() != 50);

        // Focus moving on ends the choice.
        other->setFocus(Qt::TabFocusReason);
        QVERIFY(!slider->takesWheel());
    }
};

QTEST_MAIN(TestScrollSafeSlider)
#include "test_scroll_safe_slider.moc"
