/*
 * Checks when followTheme calls its callback: once on registration, then after palette, style or
 * platform theme changes. Later calls are put off to the event loop and merged, so the tests count
 * runs, send events directly and then let the loop turn. The callback's life is tied to the widget
 * it was registered for.
 */
#include "widgets/common/theme_hook.h"

#include <QEvent>
#include <QLabel>
#include <QTest>

class TestThemeHook final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsAtOnceAndAfterEachThemeChange_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("palette") << int(QEvent::PaletteChange);
        QTest::newRow("style") << int(QEvent::StyleChange);
        QTest::newRow("platform theme") << int(QEvent::ThemeChange);
    }

    void runsAtOnceAndAfterEachThemeChange()
    {
        QFETCH(int, type);
        QWidget widget;
        widget.show();
        int runs = 0;
        followTheme(&widget, [&runs] { ++runs; });
        QCOMPARE(runs, 1);
        QEvent event(static_cast<QEvent::Type>(type));
        QCoreApplication::sendEvent(&widget, &event);
        // sendEvent returns once the event is delivered, but the callback may run later, so the
        // count is polled.
        QTRY_COMPARE(runs, 2);
    }

    void oneSwitchRunsOnceAndOtherEventsNever()
    {
        QWidget widget;
        widget.show();
        int runs = 0;
        followTheme(&widget, [&runs] { ++runs; });
        QEvent font(QEvent::FontChange);
        QCoreApplication::sendEvent(&widget, &font);
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, Qt::black);
        // setPalette makes Qt send a palette change of its own. With the style event below, two
        // changes arrive before the loop turns and must add one run, not two.
        widget.setPalette(palette);
        QEvent style(QEvent::StyleChange);
        QCoreApplication::sendEvent(&widget, &style);
        QTRY_COMPARE(runs, 2);
        // The polling above stops as soon as it sees 2, so one more turn of the loop gives a
        // surplus run the chance to show up.
        QCoreApplication::processEvents();
        QCOMPARE(runs, 2);
    }

    void changesMadeByTheCallbackDoNotLoop()
    {
        QLabel label;
        label.show();
        int runs = 0;
        followTheme(&label, [&] {
            ++runs;
            // The colour alternates, red on run 1 and blue on run 2, so each run really changes
            // the palette and could trigger another one.
            setTextColor(&label, runs % 2 ? Qt::red : Qt::blue);
        });
        QPalette palette = label.palette();
        palette.setColor(QPalette::Window, Qt::black);
        label.setPalette(palette);
        QTRY_COMPARE(runs, 2);
        QCoreApplication::processEvents();
        QCOMPARE(runs, 2);
        // Blue proves that the second run took effect and was the last.
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(Qt::blue));
    }

    // A hidden widget runs apply once when shown again, however many changes it missed.
    void hiddenWidgetRunsWhenShownAgain()
    {
        QWidget widget;
        int runs = 0;
        followTheme(&widget, [&runs] { ++runs; });
        // The widget has not been shown yet: both changes are only noted, and the count stays at
        // the 1 from registration.
        for (const QEvent::Type type : {QEvent::PaletteChange, QEvent::StyleChange}) {
            QEvent event(type);
            QCoreApplication::sendEvent(&widget, &event);
        }
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
        widget.show();
        QTRY_COMPARE(runs, 2);
        // Nothing changed since the last run, so hiding and showing alone must not run the
        // callback again.
        widget.hide();
        widget.show();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 2);
    }

    void stopsWithTheWidget()
    {
        // Declared outside the inner block so that it outlives the widget and can still be read
        // after it is gone.
        int runs = 0;
        {
            QWidget widget;
            widget.show();
            followTheme(&widget, [&runs] { ++runs; });
            QEvent event(QEvent::PaletteChange);
            // The widget is destroyed before the loop turns, so the run this event asked for is
            // still pending and must be dropped.
            QCoreApplication::sendEvent(&widget, &event);
        }
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(TestThemeHook)
#include "test_theme_hook.moc"
