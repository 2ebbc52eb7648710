/*
 * Drives the colour dialog through its asynchronous entry, showColorPickerDialog(). A test keeps
 * the returned task, waits in openDialog() for the dialog to appear inside the window, acts on
 * child widgets found by object name, and then runs the task to get the answer. An answer is a
 * colour, a "cleared" result without a colour, or an empty optional when the question was dropped.
 * Each test has its own window, and a hook set through setAnswerHook() can answer without any
 * dialog.
 */
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "theme/color/color_text.h"
#include "widgets/common/color_picker_dialog.h"
#include "widgets/common/hsv_color_picker.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using Answer = std::optional<ColorPickerDialogResult>;
using OptionalRgba = std::optional<QRgb>;

namespace {

// Differs from every colour typed in customModeTypesAndConfirms(), so a selection that stayed can
// be told from one that changed.
const QColor kGreen = QColor::fromRgba(0xFF0B6E4F);

// Waits until the window has a visible dialog and returns null when the time runs out. Callers
// check the result with QVERIFY, which can only leave the test function it stands in.
ColorPickerDialog* openDialog(QWidget& window)
{
    ColorPickerDialog* dialog = nullptr;
    // Searches afresh on each poll, as the dialog may not exist yet, and leaves the last one found
    // in the outer variable.
    const auto found = [&] {
        dialog = window.findChild<ColorPickerDialog*>();
        return dialog && dialog->isVisible();
    };
    if (!QTest::qWaitFor(found, kTryHangGuardMs)) {
        // Not the variable itself: it may hold a dialog that was found but never became visible.
        return nullptr;
    }
    return dialog;
}

// Finds a descendant by object name. Gives null when there is none of that name or it is not a T,
// which the tests also use to check that a widget is absent.
template <typename T = QWidget>
T* child(QWidget* dialog, const char* name)
{
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

class TestColorPickerDialog final : public QObject {
    Q_OBJECT

private:
    QWidget* m_window = nullptr;

private Q_SLOTS:
    void init()
    {
        m_window = new QWidget;
        m_window->resize(900, 760);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        // Takes any dialog still open with it. After closingTheWindowGivesNothing() the pointer is
        // already null and this does nothing.
        delete m_window;
        m_window = nullptr;
        // The hook is static and would outlive its test, answering the later ones in place of a
        // dialog.
        ColorPickerDialog::setAnswerHook({});
    }

    // The shade serves twice: as the end of the tile's object name and as the hex text expected of
    // the answer. An empty hue means that no hue is tapped first.
    void presetTapChoosesAndCloses_data()
    {
        QTest::addColumn<QString>("hue");
        QTest::addColumn<QString>("shade");
        QTest::newRow("blue 700") << QStringLiteral("blue") << QStringLiteral("1976d2");
        QTest::newRow("red accent") << QStringLiteral("red") << QStringLiteral("ff1744");
        QTest::newRow("grey 50") << QStringLiteral("grey") << QStringLiteral("fafafa");
        // Works without a tap on a hue because the dialog is opened with a green, whose shades are
        // shown from the start.
        QTest::newRow("green shade of the initial hue") << QString() << QStringLiteral("4caf50");
    }
    void presetTapChoosesAndCloses()
    {
        QFETCH(QString, hue);
        QFETCH(QString, shade);
        auto task = showColorPickerDialog(m_window, QColor::fromRgba(0xFF388E3C));
        ColorPickerDialog* dialog = openDialog(*m_window);
        QVERIFY(dialog);
        QCOMPARE(dialog->mode(), ColorPickerDialogMode::preset);
        QCOMPARE(child<QLabel>(dialog, "color-picker-title")->text(), QStringLiteral("选择颜色"));
        // The confirm button exists but is hidden, since tapping a shade answers by itself. The
        // clear button is not there at all unless allowClear is set.
        QVERIFY(!child<QPushButton>(dialog, "color-picker-confirm")->isVisible());
        QVERIFY(!child(dialog, "color-picker-clear"));
        QVERIFY(child<QAbstractButton>(dialog, "color-picker-mode-preset")->isChecked());
        if (!hue.isEmpty()) {
            QTest::mouseClick(
                child(dialog, qPrintable(QStringLiteral("color-picker-primary-") + hue)),
                Qt::LeftButton);
            QVERIFY(dialog->isVisible()); // choosing a hue only shows its shades
        }
        // Looked up only after the hue was tapped, because that tap decides which shades are
        // shown.
        auto* tile = child(dialog, qPrintable(QStringLiteral("color-picker-shade-") + shade));
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        const Answer answer = runTask(std::move(task));
        QVERIFY(answer);
        QCOMPARE(answer->cleared, false);
        QCOMPARE(colorToHex(*answer->color), shade);
        QCOMPARE(answer->color->alpha(), 255);
    }

    // Covers the forms the field reads, and two texts it does not, for which the colour the dialog
    // was opened with has to stay.
    void customModeTypesAndConfirms_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<OptionalRgba>("expected"); // absent: the selection stays
        QTest::newRow("six digits") << QStringLiteral("FF0000") << OptionalRgba(0xFFFF0000u);
        QTest::newRow("hash") << QStringLiteral("#00ff00") << OptionalRgba(0xFF00FF00u);
        QTest::newRow("0x") << QStringLiteral("0x0000FF") << OptionalRgba(0xFF0000FFu);
        // Alpha comes first: 80ff0000 is red with alpha 0x80. The forms without alpha digits give
        // an opaque colour.
        QTest::newRow("eight digits") << QStringLiteral("80ff0000") << OptionalRgba(0x80FF0000u);
        // Names are read regardless of case and of the spaces around them.
        QTest::newRow("name") << QStringLiteral(" Teal ") << OptionalRgba(0xFF009688u);
        // The three-digit short form is not expanded to six digits, so it counts as unreadable.
        QTest::newRow("three digits") << QStringLiteral("f00") << OptionalRgba();
        QTest::newRow("garbage") << QStringLiteral("zzzzzz") << OptionalRgba();
    }
    void customModeTypesAndConfirms()
    {
        QFETCH(QString, typed);
        QFETCH(OptionalRgba, expected);
        auto task = showColorPickerDialog(m_window, kGreen,
                                          {.title = QStringLiteral("自定义主题色"),
                                           .initialMode = ColorPickerDialogMode::custom});
        ColorPickerDialog* dialog = openDialog(*m_window);
        QVERIFY(dialog);
        QCOMPARE(child<QLabel>(dialog, "color-picker-title")->text(),
                 QStringLiteral("自定义主题色"));
        QVERIFY(child<QAbstractButton>(dialog, "color-picker-mode-custom")->isChecked());
        auto* hex = child<QLineEdit>(dialog, "color-picker-hex");
        // The field starts with the initial colour in lower case, with neither a hash nor alpha
        // digits.
        QCOMPARE(hex->text(), QStringLiteral("0b6e4f"));
        hex->selectAll();
        // The keys arrive one by one, so the selection may pass through readings of a partial
        // text: 80ff00 is a full six digits on the way to 80ff0000. What counts is the reading of
        // the finished text.
        QTest::keyClicks(hex, typed);
        // Typing never rewrites the field.
        QCOMPARE(hex->text(), typed);
        QCOMPARE(dialog->selectedColor().rgba(), expected.value_or(kGreen.rgba()));
        // The button confirms the selection, not the text: with "zzzzzz" in the field it still
        // answers with the initial green. Enter in the field behaves differently, see
        // hexFieldHasTheKeyboardAndEnterConfirms().
        QTest::mouseClick(child(dialog, "color-picker-confirm"), Qt::LeftButton);
        const Answer answer = runTask(std::move(task));
        QVERIFY(answer);
        QCOMPARE(answer->cleared, false);
        QCOMPARE(answer->color->rgba(), expected.value_or(kGreen.rgba()));
    }

    // The custom colour is typed where the keyboard already is; Enter confirms a colour the
    // field reads and does nothing for one it does not.
    void hexFieldHasTheKeyboardAndEnterConfirms()
    {
        auto task = showColorPickerDialog(m_window, kGreen);
        ColorPickerDialog* dialog = openDialog(*m_window);
        QVERIFY(dialog);
        QTest::mouseClick(child(dialog, "color-picker-mode-custom"), Qt::LeftButton);
        auto* hex = child<QLineEdit>(dialog, "color-picker-hex");
        // Waited for, as the focus may arrive after the click that switched the mode.
        QTRY_VERIFY(hex->hasFocus());
        hex->selectAll();
        QTest::keyClicks(hex, QStringLiteral("zz"));
        QTest::keyClick(hex, Qt::Key_Return);
        // "zz" is no colour, so Enter must neither answer nor close the dialog.
        QVERIFY(dialog->isVisible());
        hex->selectAll();
        QTest::keyClicks(hex, QStringLiteral("FF0000"));
        QTest::keyClick(hex, Qt::Key_Return);
        const Answer answer = runTask(std::move(task));
        QVERIFY(answer);
        QCOMPARE(answer->color->rgba(), 0xFFFF0000u);
    }

    // Here the hex field follows the picker, the reverse of typing: each click on the area or the
    // hue track has to replace the text at once.
    void pickerRewritesTheHexField()
    {
        auto task = showColorPickerDialog(m_window, QColor::fromRgba(0xFFFF0000),
                                          {.initialMode = ColorPickerDialogMode::custom});
        ColorPickerDialog* dialog = openDialog(*m_window);
        QVERIFY(dialog);
        auto* picker = child<HsvColorPicker>(dialog, "color-picker-hsv");
        auto* hex = child<QLineEdit>(dialog, "color-picker-hex");
        // Bottom left of the area is black, whatever the hue.
        const QRect area = picker->areaRect();
        QTest::mouseClick(picker, Qt::LeftButton, {}, area.bottomLeft());
        QCOMPARE(hex->text(), QStringLiteral("000000"));
        // Top right is the pure hue, red here.
        QTest::mouseClick(picker, Qt::LeftButton, {}, area.topRight());
        // Passing through black must not lose the hue. Black as an RGB value carries none, so the
        // red returns only if the picker remembers it.
        QCOMPARE(hex->text(), QStringLiteral("ff0000"));
        // The middle of the hue track turns it to cyan.
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->hueRect().center());
        const QColor chosen = dialog->selectedColor();
        QCOMPARE(hex->text(), colorToHex(chosen));
        // The track covers hues 0 to 360, so its middle is near 180. The centre falls on a whole
        // pixel, hence the few degrees of tolerance.
        QVERIFY(qAbs(chosen.hsvHue() - 180) <= 3);
        QTest::mouseClick(child(dialog, "color-picker-confirm"), Qt::LeftButton);
        const Answer answer = runTask(std::move(task));
        QVERIFY(answer);
        QCOMPARE(*answer->color, chosen);
    }

    void switchingModes()
    {
        auto task = showColorPickerDialog(m_window, kGreen);
        ColorPickerDialog* dialog = openDialog(*m_window);
        QVERIFY(dialog);
        // These three pointers are fetched once and used across the switches, so changing the mode
        // must show and hide the widgets and not build them anew.
        auto* confirm = child<QPushButton>(dialog, "color-picker-confirm");
        auto* preset = child<QAbstractButton>(dialog, "color-picker-mode-preset");
        auto* custom = child<QAbstractButton>(dialog, "color-picker-mode-custom");
        QTest::mouseClick(custom, Qt::LeftButton);
        QCOMPARE(dialog->mode(), ColorPickerDialogMode::custom);
        QVERIFY(custom->isChecked() && !preset->isChecked());
        QVERIFY(confirm->isVisible());
        QVERIFY(child(dialog, "color-picker-hsv")->isVisible());
        QTest::mouseClick(custom, Qt::LeftButton); // choosing the chosen chip keeps it
        QVERIFY(custom->isChecked());
        QTest::mouseClick(preset, Qt::LeftButton);
        QCOMPARE(dialog->mode(), ColorPickerDialogMode::preset);
        QVERIFY(!confirm->isVisible());
        QVERIFY(child(dialog, "color-picker-palette")->isVisible());
        QTest::mouseClick(child(dialog, "color-picker-cancel"), Qt::LeftButton);
        // Cancelling after the switches gives an empty answer, although the dialog was opened with
        // a colour.
        QCOMPARE(runTask(std::move(task)), Answer());
    }

    void clearGivesClearedWithoutColour()
    {
        auto task = showColorPickerDialog(m_window, kGreen, {.allowClear = true});
        ColorPickerDialog* dialog = openDialog(*m_window);
        QVERIFY(dialog);
        auto* clear = child<QPushButton>(dialog, "color-picker-clear");
        QVERIFY(clear && clear->isVisible());
        QCOMPARE(clear->text(), QStringLiteral("清除当前颜色"));
        QTest::mouseClick(clear, Qt::LeftButton);
        // A filled answer with an empty colour and the cleared flag set, so a caller can tell
        // "remove the colour" from a cancel, which is an empty Answer().
        QCOMPARE(runTask(std::move(task)), Answer(ColorPickerDialogResult{std::nullopt, true}));
    }

    void cancelGivesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel button") << QStringLiteral("cancel");
        QTest::newRow("escape") << QStringLiteral("escape");
        QTest::newRow("barrier") << QStringLiteral("barrier");
    }
    void cancelGivesNothing()
    {
        QFETCH(QString, how);
        // Clearing is allowed here to show that a cancel is not mistaken for it.
        auto task = showColorPickerDialog(
            m_window, kGreen, {.allowClear = true, .initialMode = ColorPickerDialogMode::custom});
        // A QPointer, because the dialog is destroyed during the test and the last check reads the
        // pointer after that; it turns null by itself.
        QPointer<ColorPickerDialog> dialog = openDialog(*m_window);
        QVERIFY(dialog);
        if (how == QLatin1String("cancel")) {
            QTest::mouseClick(child(dialog, "color-picker-cancel"), Qt::LeftButton);
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            // The dialog itself receives this click, near its top left corner and away from its
            // controls.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        }
        QCOMPARE(runTask(std::move(task)), Answer());
        // The dialog is released once it has answered.
        QTRY_VERIFY(!dialog);
    }

    void closingTheWindowGivesNothing()
    {
        auto task = showColorPickerDialog(m_window, kGreen);
        QVERIFY(openDialog(*m_window));
        // Destroys the dialog, a child of the window, while its question is still open. The task
        // must then finish with an empty answer and not wait for ever.
        delete m_window;
        m_window = nullptr;
        QCOMPARE(runTask(std::move(task)), Answer());
    }

    void answerHookReplacesTheDialog()
    {
        QColor seenColor;
        ColorPickerDialogOptions seenOptions;
        // The hook receives what the dialog would have been opened with and returns the answer in
        // its place. It records both arguments so that they can be compared below.
        ColorPickerDialog::setAnswerHook(
            [&](const QColor& initial, const ColorPickerDialogOptions& options) -> Answer {
                seenColor = initial;
                seenOptions = options;
                return ColorPickerDialogResult{QColor(Qt::red), false};
            });
        const Answer answer =
            runTask(showColorPickerDialog(m_window, kGreen,
                                          {.title = QStringLiteral("自定义主题色"),
                                           .initialMode = ColorPickerDialogMode::custom}));
        QCOMPARE(answer, Answer(ColorPickerDialogResult{QColor(Qt::red), false}));
        QCOMPARE(seenColor, kGreen);
        QCOMPARE(seenOptions.title, QStringLiteral("自定义主题色"));
        QCOMPARE(seenOptions.initialMode, ColorPickerDialogMode::custom);
        // With a hook set, no dialog may be left in the window.
        QVERIFY(!m_window->findChild<ColorPickerDialog*>());
    }
};

QTEST_MAIN(TestColorPickerDialog)
#include "test_color_picker_dialog.moc"
