/*
 * Tests how the colour picker is tied to a text selection: which stored colour it opens with, and
 * what is written back once it has an answer. FakeSelection takes the editor's place, with a map
 * behind a read and a write callback and a count of the writes. The first two tests answer through
 * the picker's static hook, while the last opens the real dialog and deletes the widget it belongs
 * to. The hooks refer to locals of a test, so cleanup empties the hook after each row.
 */
#include "support/task_runner.h"
#include "widgets/common/color_picker_dialog.h"
#include "widgets/composer/toolbar/composer_quill_color_picker_dialog.h"

#include <QTest>
#include <QWidget>

#include <map>

using namespace Qt::StringLiterals;

using Answer = std::optional<ColorPickerDialogResult>;

namespace {

// The inline attributes that a selection shares, and every format written to it.
struct FakeSelection {
    std::map<QString, Json> attributes;
    // Counts removals as well as writes, so a test can tell an attribute that was set to the same
    // value from one that was left alone.
    int formats = 0;

    // Gives a read and a write callback over this object's map. Both capture this, so the
    // FakeSelection must stay alive for as long as the returned object, or a task that uses it,
    // may call them.
    ComposerSelectionFormatting formatting()
    {
        return {[this](const QString& name) {
                    const auto found = attributes.find(name);
                    // An absent attribute reads as null, which is also the value that removes it
                    // when written.
                    return found == attributes.end() ? Json() : found->second;
                },
                [this](const QString& name, const Json& value) {
                    ++formats;
                    // Null erases the entry, so a cleared attribute is missing from the map and
                    // not stored as null.
                    if (value.is_null()) {
                        attributes.erase(name);
                    } else {
                        attributes[name] = value;
                    }
                }};
    }
};

} // namespace

class TestComposerQuillColorPickerDialog final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ColorPickerDialog::setAnswerHook({}); }

    // An absent value and one that cannot be read as a colour both preselect opaque black.
    void preselectsTheStoredColour_data()
    {
        QTest::addColumn<bool>("isBackground");
        QTest::addColumn<QString>("stored"); // JSON of the stored value; empty: absent
        QTest::addColumn<QRgb>("preselected");
        QTest::newRow("no colour") << false << QString() << QRgb(0xFF000000);
        QTest::newRow("six digits") << false << u"\"#e91e63\""_s << QRgb(0xFFE91E63);
        // Blanks and capitals do not matter in a name. The result is 009688, whereas Qt's own
        // colour called teal is 008080, so the name cannot be left to QColor.
        QTest::newRow("colour name") << false << u"\" Teal \""_s << QRgb(0xFF009688);
        // The two digits after 0x are the alpha, so 80ff0000 is red at alpha 0x80.
        QTest::newRow("eight digits with alpha")
            << false << u"\"0x80ff0000\""_s << QRgb(0x80FF0000);
        QTest::newRow("unreadable text") << false << u"\"banana\""_s << QRgb(0xFF000000);
        // The number's decimal digits are read as six hex digits, giving 0xFF123456. Taken as an
        // integer, 123456 would be 0x1E240, a different colour.
        QTest::newRow("a number, read as text") << false << u"123456"_s << QRgb(0xFF123456);
        QTest::newRow("a list") << false << u"[1]"_s << QRgb(0xFF000000);
        QTest::newRow("background reads its own") << true << u"\"#00ff00\""_s << QRgb(0xFF00FF00);
    }
    // Takes the stored value along two ways, through resolveCurrentColor directly and through the
    // whole dialog call, where the hook records the initial colour. Both must give the same.
    void preselectsTheStoredColour()
    {
        QFETCH(bool, isBackground);
        QFETCH(QString, stored);
        QFETCH(QRgb, preselected);
        FakeSelection selection;
        const QString attribute = isBackground ? u"background"_s : u"color"_s;
        const QString other = isBackground ? u"color"_s : u"background"_s;
        // The other attribute holds blue in each row, so reading the wrong one shows up even where
        // the tested one is absent.
        selection.attributes[other] = "#0000ff";
        if (!stored.isEmpty()) {
            selection.attributes[attribute] = json::parse(stored.toUtf8());
        }
        QCOMPARE(resolveCurrentColor(selection.formatting(), isBackground).rgba(), preselected);

        QColor seen;
        ColorPickerDialogOptions seenOptions;
        ColorPickerDialog::setAnswerHook(
            [&](const QColor& initial, const ColorPickerDialogOptions& options) -> Answer {
                seen = initial;
                seenOptions = options;
                return std::nullopt;
            });
        QWidget context;
        runTask(showComposerQuillColorPickerDialog(&context, selection.formatting(), isBackground));
        QCOMPARE(seen.rgba(), preselected);
        QVERIFY(seenOptions.allowClear);
        QCOMPARE(seenOptions.title, u"选择颜色"_s);
        QCOMPARE(seenOptions.initialMode, ColorPickerDialogMode::preset);
        // The hook gave no answer, so opening the picker must not have written anything.
        QCOMPARE(selection.formats, 0);
    }

    void appliesTheAnswer_data()
    {
        QTest::addColumn<bool>("isBackground");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("written"); // JSON of the value left; empty: removed
        QTest::addColumn<int>("formats");
        QTest::newRow("a colour") << false
                                  << Answer(
                                         ColorPickerDialogResult{QColor(0xE9, 0x1E, 0x63), false})
                                  << u"\"#e91e63\""_s << 1;
        // The alpha is left out and not blended in: 0x80FF0000 is written as #ff0000.
        QTest::newRow("partial alpha is dropped")
            << false << Answer(ColorPickerDialogResult{QColor::fromRgba(0x80FF0000), false})
            << u"\"#ff0000\""_s << 1;
        QTest::newRow("background")
            << true << Answer(ColorPickerDialogResult{QColor(Qt::blue), false}) << u"\"#0000ff\""_s
            << 1;
        QTest::newRow("cleared") << false << Answer(ColorPickerDialogResult{std::nullopt, true})
                                 << QString() << 1;
        QTest::newRow("background cleared")
            << true << Answer(ColorPickerDialogResult{std::nullopt, true}) << QString() << 1;
        QTest::newRow("cancelled") << false << Answer() << u"\"#123456\""_s << 0;
        // An answer that holds no colour and does not ask for clearing counts as a cancel: the old
        // value stays and nothing is written.
        QTest::newRow("neither colour nor cleared")
            << false << Answer(ColorPickerDialogResult{}) << u"\"#123456\""_s << 0;
    }
    // The attribute starts as #123456, which keeps three outcomes apart: replaced by a new value,
    // removed, or untouched with a count of 0.
    void appliesTheAnswer()
    {
        QFETCH(bool, isBackground);
        QFETCH(Answer, answer);
        QFETCH(QString, written);
        QFETCH(int, formats);
        const QString attribute = isBackground ? u"background"_s : u"color"_s;
        FakeSelection selection;
        selection.attributes[attribute] = "#123456";
        // Unrelated to colour; checked at the end to show that setting or clearing a colour leaves
        // other attributes alone.
        selection.attributes[u"bold"_s] = true;
        ColorPickerDialog::setAnswerHook(
            [&](const QColor&, const ColorPickerDialogOptions&) { return answer; });
        QWidget context;

        runTask(showComposerQuillColorPickerDialog(&context, selection.formatting(), isBackground));

        QCOMPARE(selection.formats, formats);
        const auto found = selection.attributes.find(attribute);
        if (written.isEmpty()) {
            QVERIFY(found == selection.attributes.end());
        } else {
            QVERIFY(found != selection.attributes.end());
            QCOMPARE(QString::fromUtf8(json::dump(found->second)), written);
        }
        QVERIFY(selection.attributes[u"bold"_s] == Json(true));
    }

    // The editor went away while the dialog was open: the late answer changes nothing.
    void answerAfterTheContextIsGoneIsDropped()
    {
        FakeSelection selection;
        // On the heap, because it has to be deleted while the task is still waiting.
        auto* context = new QWidget;
        context->resize(600, 500);
        context->show();
        QVERIFY(QTest::qWaitForWindowExposed(context));
        auto task = showComposerQuillColorPickerDialog(context, selection.formatting(), false);
        // Waits until the dialog exists, so that the deletion hits an open dialog and not a task
        // that has yet to show one.
        QTRY_VERIFY(context->findChild<ColorPickerDialog*>());
        delete context;
        // The task must still come to an end without its widget. The selection outlives it, so a
        // late write would be counted and fail the next check.
        runTask(std::move(task));
        QCOMPARE(selection.formats, 0);
    }
};

QTEST_MAIN(TestComposerQuillColorPickerDialog)
#include "test_composer_quill_color_picker_dialog.moc"
