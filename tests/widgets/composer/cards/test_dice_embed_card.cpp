/*
 * Drives the dice card as a user would, with clicks and key presses in a shown window, and checks
 * what it reports and displays. ShownDiceCard builds the window and collects reported records;
 * depending on Reporting it also feeds a record straight back into the card, which closes the loop
 * from field to record to field. The tests open the settings panel before they touch its fields,
 * since the panel starts closed. The remaining tests cover the cursor, the panel's opening and
 * closing, the remove button and the read-only form.
 */
#include "widgets/common/outlined_text_field.h"
#include "widgets/composer/cards/dice_embed_card.h"
#include "widgets/composer/cards/dice_preview_row.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

using Reports = QList<PelorandDiceEmbedData>;

namespace {

// Holds results that add up, 3 + 4 = 7, so a test can see that editing either number drops both
// the results and the sum.
PelorandDiceEmbedData rolled()
{
    return PelorandDiceEmbedData(2, 6, QList<int>{3, 4}, 7);
}

// What the stand-in for the editor does with a reported record.
enum class Reporting {
    // No onChanged at all.
    none,
    // Kept, the card keeps its record.
    keep,
    // Kept and handed back as the card's new record, as the editor's builder does.
    handBack,
};

// A card shown in a window of its own.
struct ShownDiceCard {
    // Parent of the card, which is therefore deleted with the window and needs no delete of its
    // own.
    QWidget window;
    DiceEmbedCard* card = nullptr;
    Reports reports;

    // The callback captures this, so the object must stay where it was built; its QWidget member
    // already rules out copying and moving.
    explicit ShownDiceCard(PelorandDiceEmbedData data, bool readOnly = false,
                           Reporting reporting = Reporting::handBack)
    {
        window.resize(560, 400);
        auto* layout = new QVBoxLayout(&window);
        card = new DiceEmbedCard(std::move(data), readOnly, &window);
        layout->addWidget(card);
        layout->addStretch(1);
        if (reporting != Reporting::none) {
            // The record is stored before it is handed back. With handBack, setData runs inside
            // the card's own callback, so the card must cope with a new record while it is still
            // reporting the last one.
            card->setOnChanged([this, reporting](const PelorandDiceEmbedData& record) {
                reports.append(record);
                if (reporting == Reporting::handBack) {
                    card->setData(record);
                }
            });
        }
        window.show();
    }

    // Gives null when the card has no field of that name, so callers can check the result before
    // typing.
    QLineEdit* field(const QString& name) const
    {
        auto* outlined = card->findChild<OutlinedTextField*>(name);
        return outlined ? outlined->lineEdit() : nullptr;
    }

    // Expects a closed panel: the click toggles, so a second call would close it and fail the
    // check. The expanded flag must change with the click, while the panel's visibility is polled.
    // A failed check returns from this helper only, not from the calling test.
    void openSettings()
    {
        auto* toggle = card->findChild<DicePreviewRow*>(u"composer-dice-settings-toggle"_s);
        QVERIFY(toggle);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(card->isSettingsExpanded());
        QTRY_VERIFY(card->findChild<QWidget*>(u"composer-dice-settings-panel"_s)->isVisible());
    }
};

// Deletes the text by a key press because QLineEdit emits textEdited for user edits but not for
// setText, so the card sees what it would see from a real user.
void clearField(QLineEdit* edit)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
}

} // namespace

class TestDiceEmbedCard final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typingReportsUnrolledClampedRecords_data()
    {
        // The reported column lists the edited number once per report, in order; a keystroke that
        // reports nothing leaves no entry.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("reported");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("handBack");
        const QString count = u"composer-dice-count-field"_s;
        const QString faces = u"composer-dice-faces-field"_s;
        // Each keystroke reports; the record clamps 25 dice to 20 and the field follows it.
        QTest::newRow("count 2 then 5") << count << u"25"_s << QList<int>{2, 20} << u"20"_s << true;
        QTest::newRow("count 0 becomes 1") << count << u"0"_s << QList<int>{1} << u"1"_s << true;
        // A die has at least two faces in the record, so 1 is raised to 2 and the field shows the
        // raised value.
        QTest::newRow("one face becomes 2") << faces << u"1"_s << QList<int>{2} << u"2"_s << true;
        // The field never keeps a value the record does not hold, so the next digit follows it.
        QTest::newRow("faces above the bound")
            << faces << u"12345"_s << QList<int>{2, 22, 223, 1000, 1000} << u"1000"_s << true;
        // Not handed back: 19 digits are too many for 64 bits and report nothing.
        QTest::newRow("count too long for 64 bits")
            << count << QString(20, u'9') << QList<int>{9} + QList<int>(17, 20) << QString(20, u'9')
            << false;
        // None of these characters reaches the field, signs and the space included, so it stays
        // empty and nothing is reported.
        QTest::newRow("letters are refused")
            << count << u"a-+ "_s << QList<int>{} << QString() << true;
    }

    void typingReportsUnrolledClampedRecords()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QList<int>, reported);
        QFETCH(QString, shown);
        QFETCH(bool, handBack);
        // Rows with keep leave the typed text alone. Twenty nines then report 9 for the first
        // digit and 20 for lengths 2 to 18, which makes 17 clamped reports; 19 nines exceed the
        // largest signed 64-bit number, about 9.2 x 10^18, so the last two keys add nothing.
        ShownDiceCard shownCard(rolled(), false, handBack ? Reporting::handBack : Reporting::keep);
        shownCard.openSettings();
        QLineEdit* edit = shownCard.field(field);
        QVERIFY(edit);
        clearField(edit);
        // An empty field is no number, so clearing must not report; otherwise the list compared
        // below would start with an extra value.
        QVERIFY(shownCard.reports.isEmpty());
        // With hand-back the text changes between keys. Typing 12345 as faces gives 1, raised to
        // 2; then 22 and 223 as typed; then 2234, cut to 1000; then 10005, cut to 1000 again.
        QTest::keyClicks(edit, typed);

        // The object names differ in this word, which decides the number being edited and the one
        // that must keep its value from rolled(), 2 dice or 6 faces.
        const bool isCount = field.contains(u"count"_s);
        QList<int> values;
        for (const PelorandDiceEmbedData& record : std::as_const(shownCard.reports)) {
            values.append(isCount ? record.count() : record.faces());
            // The other value stays, and a change never keeps rolled results.
            QCOMPARE(isCount ? record.faces() : record.count(), isCount ? 6 : 2);
            QVERIFY(!record.results());
            QVERIFY(!record.sum());
        }
        QCOMPARE(values, reported);
        QCOMPARE(edit->text(), shown);
    }

    void leavingAFieldShowsTheCurrentRecordAgain()
    {
        ShownDiceCard shownCard(PelorandDiceEmbedData(3, 8));
        // Keyboard focus is given only in an active window; without this wait the hasFocus check
        // further down could time out.
        QVERIFY(QTest::qWaitForWindowActive(&shownCard.window));
        shownCard.openSettings();
        QLineEdit* count = shownCard.field(u"composer-dice-count-field"_s);
        QLineEdit* faces = shownCard.field(u"composer-dice-faces-field"_s);

        // Cleared: nothing reported; Enter shows the count again.
        clearField(count);
        QCOMPARE(count->text(), QString());
        QTest::keyClick(count, Qt::Key_Return);
        QCOMPARE(count->text(), u"3"_s);

        // Cleared, then the focus goes elsewhere.
        clearField(faces);
        // clearField left the focus in the faces field, so moving it to the count field is what
        // makes the faces field restore its 8.
        count->setFocus();
        QTRY_VERIFY(count->hasFocus());
        QCOMPARE(faces->text(), u"8"_s);
        QVERIFY(shownCard.reports.isEmpty());
    }

    void presetsReportTheirCountAndFaces_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("faces");
        QTest::newRow("1d6") << u"1d6"_s << 1 << 6;
        QTest::newRow("2d6") << u"2d6"_s << 2 << 6;
        QTest::newRow("3d6") << u"3d6"_s << 3 << 6;
        QTest::newRow("1d100") << u"1d100"_s << 1 << 100;
        QTest::newRow("2d100") << u"2d100"_s << 2 << 100;
        QTest::newRow("3d100") << u"3d100"_s << 3 << 100;
    }

    void presetsReportTheirCountAndFaces()
    {
        QFETCH(QString, label);
        QFETCH(int, count);
        QFETCH(int, faces);
        // Starts from 5d20, which shares neither number with a preset, so both fields have to
        // change. The old results would also show up in the comparison with a freshly built
        // record.
        ShownDiceCard shownCard(PelorandDiceEmbedData(5, 20, QList<int>{1, 2, 3, 4, 5}, 15));
        shownCard.openSettings();
        auto* preset = shownCard.card->findChild<QPushButton*>(u"composer-dice-preset-"_s + label);
        QVERIFY(preset);
        QCOMPARE(preset->text(), label);
        QTest::mouseClick(preset, Qt::LeftButton);
        // One click gives one report carrying both numbers, not one report for the count and
        // another for the faces.
        QCOMPARE(shownCard.reports.size(), 1);
        QCOMPARE(shownCard.reports.first(), PelorandDiceEmbedData(count, faces));
        QCOMPARE(shownCard.field(u"composer-dice-count-field"_s)->text(), QString::number(count));
        QCOMPARE(shownCard.field(u"composer-dice-faces-field"_s)->text(), QString::number(faces));
        auto* notation = shownCard.card->findChild<QLabel*>(u"composer-dice-notation"_s);
        QCOMPARE(notation->text(), label);
    }

    // Without a callback the fields act as a draft: typing and presets change the text, while the
    // card's record stays 2d6 until setData replaces it.
    void withoutOnChangedNothingIsReportedButTheFieldsWork()
    {
        ShownDiceCard shownCard(PelorandDiceEmbedData(2, 6), false, Reporting::none);
        shownCard.openSettings();
        QLineEdit* count = shownCard.field(u"composer-dice-count-field"_s);
        clearField(count);
        QTest::keyClicks(count, u"7"_s);
        QCOMPARE(count->text(), u"7"_s);
        QTest::mouseClick(shownCard.card->findChild<QPushButton*>(u"composer-dice-preset-3d100"_s),
                          Qt::LeftButton);
        // The preset overwrites the typed 7 and fills both fields, even though nobody takes the
        // record.
        QCOMPARE(count->text(), u"3"_s);
        QCOMPARE(shownCard.field(u"composer-dice-faces-field"_s)->text(), u"100"_s);
        QCOMPARE(shownCard.card->data(), PelorandDiceEmbedData(2, 6));
        // Leaving shows the record's values again.
        QTest::keyClick(count, Qt::Key_Return);
        QCOMPARE(count->text(), u"2"_s);
        // Return was pressed in the count field, yet the faces field goes back to the record too,
        // so a preset's leftover 100 does not stay on show.
        QCOMPARE(shownCard.field(u"composer-dice-faces-field"_s)->text(), u"6"_s);
    }

    void aNewRecordLeavesAFieldThatShowsItsValueUntouched()
    {
        ShownDiceCard shownCard(PelorandDiceEmbedData(12, 6), false, Reporting::none);
        shownCard.openSettings();
        QLineEdit* count = shownCard.field(u"composer-dice-count-field"_s);
        // Position 1 lies between the two digits. Setting the text again would move the cursor to
        // the end, position 2, so an unmoved cursor shows that the field was not rewritten.
        count->setCursorPosition(1);
        shownCard.card->setData(PelorandDiceEmbedData(12, 20));
        QCOMPARE(count->text(), u"12"_s);
        QCOMPARE(count->cursorPosition(), 1);
        QCOMPARE(shownCard.field(u"composer-dice-faces-field"_s)->text(), u"20"_s);

        // Now the count differs, so the text is replaced and the cursor lands behind the second
        // digit.
        shownCard.card->setData(PelorandDiceEmbedData(15, 20));
        QCOMPARE(count->text(), u"15"_s);
        QCOMPARE(count->cursorPosition(), 2);
        QCOMPARE(shownCard.card->findChild<QLabel*>(u"composer-dice-notation"_s)->text(),
                 u"15d20"_s);
    }

    void theSettingsPanelOpensAndCloses()
    {
        ShownDiceCard shownCard(PelorandDiceEmbedData(2, 6));
        auto* label = shownCard.card->findChild<QLabel*>(u"composer-dice-settings-label"_s);
        auto* panel = shownCard.card->findChild<QWidget*>(u"composer-dice-settings-panel"_s);
        QCOMPARE(label->text(), u"展开设置"_s);
        QVERIFY(!panel->isVisible());
        // Measured before the first click, as the reference for both the growth and the return to
        // the same height.
        const int closedHeight = shownCard.card->height();

        shownCard.openSettings();
        QCOMPARE(label->text(), u"收起设置"_s);
        auto* toggle =
            shownCard.card->findChild<DicePreviewRow*>(u"composer-dice-settings-toggle"_s);
        // Openness runs to 1.0 over time, so it is polled. The height check after it asks for more
        // than 60 pixels of growth, enough to show that the panel takes up real space in the
        // layout.
        QTRY_COMPARE(toggle->openness(), 1.0);
        QTRY_VERIFY(shownCard.card->height() > closedHeight + 60);

        // The label changes with the click, while the panel is allowed to stay visible until
        // closing has finished; only then must the height match the start again.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(label->text(), u"展开设置"_s);
        QTRY_VERIFY(!panel->isVisible());
        QTRY_COMPARE(shownCard.card->height(), closedHeight);
    }

    void theRemoveButtonNeedsACallback()
    {
        // Braces are required here: with parentheses this line would declare a function taking a
        // function, not a variable.
        ShownDiceCard shownCard{PelorandDiceEmbedData()};
        auto* remove = shownCard.card->findChild<QToolButton*>(u"composer-dice-remove-button"_s);
        QVERIFY(remove);
        QVERIFY(!remove->isVisible());
        int removed = 0;
        // The button exists from the start but stays hidden until there is something to call, so
        // setting the callback has to show it at once.
        shownCard.card->setOnRemove([&] { ++removed; });
        QVERIFY(remove->isVisible());
        QCOMPARE(remove->toolTip(), u"移除骰子"_s);
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(removed, 1);
    }

    void aReadOnlyCardShowsOnlyTheHeaderAndTheNotation()
    {
        ShownDiceCard shownCard(PelorandDiceEmbedData(3, 100), true);
        int removed = 0;
        // Set before the searches below, so they also show that a callback does not bring the
        // button into a read-only card.
        shownCard.card->setOnRemove([&] { ++removed; });
        QVERIFY(!shownCard.card->findChild<QToolButton*>(u"composer-dice-remove-button"_s));
        QVERIFY(!shownCard.card->findChild<QWidget*>(u"composer-dice-settings-toggle"_s));
        QVERIFY(!shownCard.card->findChild<QWidget*>(u"composer-dice-settings-panel"_s));
        QVERIFY(!shownCard.card->findChild<QLabel*>(u"composer-dice-settings-label"_s));
        // Found by type, because in a read-only card the row does not carry the settings-toggle
        // name.
        auto* row = shownCard.card->findChild<DicePreviewRow*>();
        QCOMPARE(row->notation(), u"3d100"_s);
        QTest::mouseClick(row, Qt::LeftButton);
        // Called directly as well as through the click: the card itself has to refuse, not just
        // its row.
        shownCard.card->toggleExpanded();
        QVERIFY(!shownCard.card->isSettingsExpanded());
        QVERIFY(shownCard.reports.isEmpty());
        QCOMPARE(removed, 0);
    }
};

QTEST_MAIN(TestDiceEmbedCard)
#include "test_dice_embed_card.moc"
