/*
 * Tests the composer toolbar on a real document controller: what its buttons and insertions do to
 * the document, which buttons it has, how they wrap, and when it warns about unsupported formats.
 * Tests of the document load a delta with a selection, act through the toolbar and compare the new
 * delta as compact JSON, and several then undo once to get the old one back. ToolbarOnScreen puts
 * the toolbar in a window for tests that click or measure; others build it bare over a controller.
 * The link and colour dialogs are answered through static hooks, which cleanup empties.
 */
#include "models/composer/pelorand_card_link_embed_data.h"
#include "support/composer_controller_fixture.h"
#include "support/composer_document_checks.h"
#include "userdata/in_memory_preferences_store.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "widgets/common/color_picker_dialog.h"
#include "widgets/composer/toolbar/composer_link_editor_dialog.h"
#include "widgets/composer/toolbar/composer_toolbar_button.h"
#include "widgets/composer/toolbar/composer_toolbar_expand_toggle.h"
#include "widgets/composer/toolbar/quill_composer_toolbar.h"
#include "widgets/composer/toolbar/unsupported_format_warning_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

// Lets a selection be the type of a data column, which QTest identifies by metatype.
Q_DECLARE_METATYPE(ComposerSelection)

namespace {

using composerTestText::compact;
using composerTestText::deltaOf;
using composerTestText::j;

// Which of the insert actions ran, by name.
struct ActionLog {
    // Names are added as the callbacks run, so comparing the list checks order and number of runs
    // as well as names.
    QStringList ran;

    // The callbacks are matched by position: divider, image, details, dice, video, vote. Each
    // captures this, so the log must outlive a toolbar that holds them.
    QuillComposerToolbarActions all()
    {
        return {[this] { ran << u"divider"_s; }, [this] { ran << u"image"_s; },
                [this] { ran << u"details"_s; }, [this] { ran << u"dice"_s; },
                [this] { ran << u"video"_s; },   [this] { ran << u"vote"_s; }};
    }
};

// The required actions only, doing nothing.
QuillComposerToolbarActions quietActions()
{
    // By the order in ActionLog::all, the empty places are details, video and vote.
    return {[] {}, [] {}, {}, [] {}, {}, {}};
}

// A toolbar on screen in a window, as a compose screen holds it.
struct ToolbarOnScreen {
    // Declared before the window because members are destroyed in reverse order: the window goes
    // first and takes the toolbar with it, while the controller and the log that the toolbar
    // refers to still exist.
    ComposerDocumentController controller;
    InMemoryPreferencesStore* preferences = nullptr;
    ActionLog log;
    std::unique_ptr<QWidget> window;
    QuillComposerToolbar* toolbar = nullptr;

    // Without actions the toolbar gets all six logging ones. The store stays the caller's and must
    // outlive this object, which lets tests give the same store to several toolbars in turn. Tests
    // that need a document load it into the controller before this call.
    void show(InMemoryPreferencesStore& store,
              std::optional<QuillComposerToolbarActions> actions = {}, int width = 900)
    {
        preferences = &store;
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        // The window is the parent and deletes the toolbar, so the plain pointer is good for as
        // long as the window lives.
        toolbar = new QuillComposerToolbar(&controller, actions.value_or(log.all()), &store,
                                           nullptr, window.get());
        column->addWidget(toolbar);
        // Takes up the height that is left over, so the toolbar is not stretched to fill the
        // window.
        column->addStretch(1);
        window->resize(width, 600);
        window->show();
    }
    // Builds the object name from a short one: "bold" looks for composer-toolbar-bold-button.
    // Gives null for a button the toolbar does not have, which tests use to check that it is
    // absent.
    ComposerToolbarButton* button(const QString& name) const
    {
        return toolbar->findChild<ComposerToolbarButton*>(u"composer-toolbar-"_s + name +
                                                          u"-button"_s);
    }
    // A dialog that exists but is hidden counts as none. Null therefore means that no warning is
    // on screen, not that the object has been destroyed.
    UnsupportedFormatWarningDialog* warning() const
    {
        auto* dialog = window->findChild<UnsupportedFormatWarningDialog*>(
            u"composer_unsupported_format_warning_dialog"_s);
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    void clickToggle() const
    {
        QTest::mouseClick(
            toolbar->findChild<ComposerToolbarExpandToggle*>(u"composer-toolbar-expand-toggle"_s),
            Qt::LeftButton);
    }
};

// The delta as compact JSON with every embed's value replaced by "x", for documents whose
// embeds carry made-up ids.
QString maskedDelta(const ComposerDocumentController& controller)
{
    // A copy, so masking does not touch the controller's document.
    Json ops = controller.delta().toJson();
    for (Json& op : ops) {
        // Text has a string under insert and stays as it is; an embed has an object, whose key is
        // kept while its value is masked.
        if (op["insert"].is_object()) {
            for (auto& [key, value] : op["insert"].items()) {
                value = "x";
            }
        }
    }
    // Read back into a delta, so that the masked text comes out of the same toJsonString as the
    // unmasked comparisons.
    return QuillDelta::fromJson(ops).canonical().toJsonString();
}

// The image address is made from the title, so 笑 gives a name ending in 笑.png and a test can work
// out the expected source from the title alone.
ComposerEmotion pickedEmotion(const QString& title)
{
    return {std::nullopt, title, u"https://img.test/"_s + title + u".png"_s};
}

} // namespace

class TestQuillComposerToolbar final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // The hooks set in these tests refer to locals. Left in place, they would be called with
        // dangling references by the next dialog to open.
        ComposerLinkEditorDialog::setAnswerHook({});
        ColorPickerDialog::setAnswerHook({});
    }

    // An emotion, like every block the toolbar inserts, stands on a line of its own.
    void blockInsertion_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<ComposerSelection>("selection");
        QTest::addColumn<QString>("expected");
        // Positions count an embed as one character. In "ab", break, embed, break, "cd", the embed
        // is at 3 and the break after it at 4, so caret 5 stands before the c.
        QTest::addColumn<qsizetype>("caret");
        // The value "x" is what maskedDelta puts in place of the real record.
        const char* image = R"({"insert":{"pelorand-image-placeholder":"x"}})";
        // The embed takes over the empty line and that line's break ends it, so nothing is added
        // but the embed, and caret 1 is right behind it.
        QTest::newRow("empty document: no extra line break")
            << j(R"([{"insert":"\n"}])") << ComposerSelection::collapsed(0)
            << j(R"([)") + j(image) + j(R"(,{"insert":"\n"}])") << qsizetype(1);
        QTest::newRow("caret inside a line: before the third letter")
            << j(R"([{"insert":"abcd\n"}])") << ComposerSelection::collapsed(2)
            << j(R"([{"insert":"ab\n"},)") + j(image) + j(R"(,{"insert":"\ncd\n"}])")
            << qsizetype(5);
        // This selection runs backwards, from 3 to 1. It covers b and c, which leaves a before the
        // block and d after it, with the caret in front of d.
        QTest::newRow("a selection is removed first")
            << j(R"([{"insert":"abcd\n"}])") << ComposerSelection{3, 1}
            << j(R"([{"insert":"a\n"},)") + j(image) + j(R"(,{"insert":"\nd\n"}])") << qsizetype(4);
        // The break that ended "ab" now ends the embed's line. The caret stays at 4, right behind
        // the embed, and does not move to 5 on the next line.
        QTest::newRow("end of a line: one break before, none after")
            << j(R"([{"insert":"ab\ncd\n"}])") << ComposerSelection::collapsed(2)
            << j(R"([{"insert":"ab\n"},)") + j(image) + j(R"(,{"insert":"\ncd\n"}])")
            << qsizetype(4);
        // Without a selection the block goes in at 2, ahead of the break that closes the document,
        // since a delta document has to end with one.
        QTest::newRow("no selection: before the final line break")
            << j(R"([{"insert":"ab\n"}])") << ComposerSelection{-1, -1}
            << j(R"([{"insert":"ab\n"},)") + j(image) + j(R"(,{"insert":"\n"}])") << qsizetype(4);
        // The split leaves two headings, "ab" and "c", each with header 2 on its own break. The
        // break that ends the embed's line carries no attributes.
        QTest::newRow("a split heading keeps its attributes on both sides")
            << j(R"([{"insert":"abc"},{"insert":"\n","attributes":{"header":2}}])")
            << ComposerSelection::collapsed(2)
            << j(R"([{"insert":"ab"},{"insert":"\n","attributes":{"header":2}},)") + j(image) +
                   j(R"(,{"insert":"\nc"},{"insert":"\n","attributes":{"header":2}}])")
            << qsizetype(5);
        // The caret is on the second item, which is empty. Its break becomes the end of the
        // embed's line and loses the list attribute, while the first item keeps its own.
        QTest::newRow("an empty list item: the block takes its line, no empty item follows")
            << j(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},)"
                 R"({"insert":"\n","attributes":{"list":"ordered"}},{"insert":"\n"}])")
            << ComposerSelection::collapsed(2)
            << j(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},)") + j(image) +
                   j(R"(,{"insert":"\n\n"}])")
            << qsizetype(3);
    }
    // Uses an emotion as the block to insert. The toolbar is not shown, as insertEmotion needs no
    // more than the controller. Checks the document, the caret, the document's consistency and the
    // undo, in that order.
    void blockInsertion()
    {
        QFETCH(QString, initial);
        QFETCH(ComposerSelection, selection);
        QFETCH(QString, expected);
        QFETCH(qsizetype, caret);
        ComposerDocumentController controller;
        controller.setDelta(deltaOf(initial), selection);
        if (!selection.isValid()) {
            // Loading puts a caret at the start; this row wants none.
            controller.setSelection(selection);
        }
        QuillComposerToolbar toolbar(&controller, quietActions(), nullptr);
        toolbar.insertEmotion(pickedEmotion(u"笑"_s));
        QCOMPARE(maskedDelta(controller), compact(expected));
        QCOMPARE(controller.selection(), ComposerSelection::collapsed(caret));
        // An empty text means that the check found nothing wrong with the document.
        QCOMPARE(composerDocumentFault(controller), QString());
        // One step to take back.
        controller.undo();
        QCOMPARE(controller.delta().toJsonString(), compact(initial));
    }

    // Two toolbars take turns on one controller. Each emotion goes in at the caret left by the one
    // before, so both the lines and the ids depend on state that outlasts a single toolbar.
    void emotionsInARowGetLinesAndIdsOfTheirOwn()
    {
        ComposerDocumentController controller;
        controller.setDelta(deltaOf(j(R"([{"insert":"\n"}])")), ComposerSelection::collapsed(0));
        QuillComposerToolbar first(&controller, quietActions(), nullptr);
        QuillComposerToolbar second(&controller, quietActions(), nullptr);
        first.insertEmotion(pickedEmotion(u"一"_s));
        second.insertEmotion(pickedEmotion(u"二"_s));
        first.insertEmotion(pickedEmotion(u"三"_s));
        // U+FFFC stands for an embed in the plain text, so each of the three lines holds one embed
        // and nothing else.
        QCOMPARE(controller.plainText(), u"\uFFFC\n\uFFFC\n\uFFFC\n"_s);

        // The id ends in two numbers. The second is the sequence compared below; the first just
        // has to be digits.
        static const QRegularExpression idForm(u"^emotion-attachment-(\\d+)-(\\d+)$"_s);
        QStringList ids;
        // A negative value means no id has been seen yet. The first one may have any number, since
        // the sequence is shared and other toolbars may have used it before; just the steps
        // between ids are fixed.
        qint64 previous = -1;
        const QStringList titles{u"一"_s, u"二"_s, u"三"_s};
        const std::vector<ComposerEmbed> embeds = controller.embeds();
        QCOMPARE(embeds.size(), std::size_t(3));
        for (std::size_t i = 0; i < embeds.size(); ++i) {
            QCOMPARE(embeds[i].key, u"pelorand-image-placeholder"_s);
            // The embed's value is a string that itself holds JSON, so it is taken out as text and
            // parsed a second time.
            const auto record = PelorandImagePlaceholderEmbedData::fromJsonString(
                json::toQString(embeds[i].value.get<std::string>()));
            QCOMPARE(record.label, titles[int(i)]);
            QVERIFY(record.sourceUrl == u"https://img.test/"_s + titles[int(i)] + u".png"_s);
            QVERIFY(!record.caption);
            const QRegularExpressionMatch match = idForm.match(record.attachmentId);
            QVERIFY2(match.hasMatch(), qPrintable(record.attachmentId));
            // One sequence across toolbars, one step per id.
            const qint64 sequence = match.captured(2).toLongLong();
            if (previous >= 0) {
                QCOMPARE(sequence, previous + 1);
            }
            previous = sequence;
            ids << record.attachmentId;
        }
        ids.removeDuplicates();
        QCOMPARE(ids.size(), 3);
    }

    // Who owns the catalogue controller shows in dispose: one that was passed in survives it,
    // while one the toolbar made is disposed along with the toolbar. The toolbar makes one on
    // request and gives the same one again on the next call.
    void catalogueControllerIsTheGivenOneOrOneMadeOnce()
    {
        ComposerDocumentController controller;
        ComposerEmotionCatalogController given;
        QuillComposerToolbar withGiven(&controller, quietActions(), nullptr, &given);
        QCOMPARE(withGiven.resolveEmotionCatalogController(), &given);
        withGiven.dispose();
        QVERIFY(!given.isDisposed());

        QuillComposerToolbar without(&controller, quietActions(), nullptr);
        ComposerEmotionCatalogController* made = without.resolveEmotionCatalogController();
        QVERIFY(made && made != &given);
        QCOMPARE(without.resolveEmotionCatalogController(), made);
        without.dispose();
        // The pointer is still read after dispose, so disposing must end the controller's work
        // without deleting the object.
        QVERIFY(made->isDisposed());
    }

    // Two memories are at work: one in the toolbar, which stops a second warning there, and one in
    // the store, which is written just when the box is ticked and confirmed. The first toolbar
    // tests the former; a second one over the same store shows that the latter is empty.
    void warningShowsAtMostOncePerToolbar()
    {
        InMemoryPreferencesStore store;
        ToolbarOnScreen screen;
        screen.show(store);
        QVERIFY(!screen.warning());
        auto* toggle = screen.toolbar->findChild<ComposerToolbarExpandToggle*>(
            u"composer-toolbar-expand-toggle"_s);
        QCOMPARE(toggle->label(), u"展开非兼容格式"_s);
        screen.clickToggle();
        QVERIFY(screen.toolbar->isExpanded());
        QCOMPARE(toggle->label(), u"收起非兼容格式"_s);
        // The warning may open some events after the click, while the expansion above is checked
        // at once.
        QTRY_VERIFY(screen.warning());
        QCOMPARE(screen.warning()
                     ->findChild<QLabel*>(u"composer_unsupported_format_warning_message"_s)
                     ->text(),
                 u"这类格式在官方客户端及网页端可能无法正常显示"_s);
        QVERIFY(!screen.warning()->doNotShowBox()->isChecked());
        QTest::mouseClick(screen.warning()->confirmButton(), Qt::LeftButton);
        // Waits until the toolbar is done with the dialog, so the look into the store comes after
        // the answer has been handled.
        QTRY_VERIFY(!screen.toolbar->isShowingUnsupportedFormatWarning());
        // Confirming with the box empty must leave the key out altogether, not store false.
        QVERIFY(!store.containsKey(QuillComposerToolbar::kWarningDismissedKey));

        screen.clickToggle();
        QVERIFY(!screen.toolbar->isExpanded());
        screen.clickToggle();
        QVERIFY(screen.toolbar->isExpanded());
        QVERIFY(!screen.warning());

        // Another toolbar, another chance: nothing was stored.
        ToolbarOnScreen next;
        next.show(store);
        next.clickToggle();
        QTRY_VERIFY(next.warning());
    }

    void doNotShowAgainHoldsForEveryLaterToolbar()
    {
        InMemoryPreferencesStore store;
        {
            // The inner scope destroys the first toolbar and its window, so the later one can
            // learn of the choice just from the store.
            ToolbarOnScreen screen;
            screen.show(store);
            screen.clickToggle();
            QTRY_VERIFY(screen.warning());
            QTest::mouseClick(screen.warning()->doNotShowBox(), Qt::LeftButton);
            QVERIFY(screen.warning()->doNotShowBox()->isChecked());
            QTest::mouseClick(screen.warning()->confirmButton(), Qt::LeftButton);
            // The value is stored some time after the click. Leaving the scope earlier could
            // destroy the toolbar before it has written.
            QTRY_VERIFY(store.getBool(QuillComposerToolbar::kWarningDismissedKey) == true);
        }
        ToolbarOnScreen later;
        later.show(store);
        later.clickToggle();
        QVERIFY(later.toolbar->isExpanded());
        QVERIFY(!later.warning());
        // The stored choice prevents the warning, so the toolbar does not count it as shown
        // either.
        QVERIFY(!later.toolbar->hasShownUnsupportedFormatWarning());
    }

    // The tick takes effect with the confirm button. A click outside the card closes the dialog
    // and drops the tick, yet the warning still counts as shown for this toolbar.
    void tickingThenTappingOutsideStoresNothing()
    {
        InMemoryPreferencesStore store;
        ToolbarOnScreen screen;
        screen.show(store);
        screen.clickToggle();
        QTRY_VERIFY(screen.warning());
        UnsupportedFormatWarningDialog* dialog = screen.warning();
        QTest::mouseClick(dialog->doNotShowBox(), Qt::LeftButton);
        QVERIFY(dialog->doNotShowBox()->isChecked());
        // Makes sure that (4, 4) is off the card; on the card, the click below would not test
        // closing from outside.
        QVERIFY(!dialog->card()->geometry().contains(QPoint(4, 4)));
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(!screen.toolbar->isShowingUnsupportedFormatWarning());
        QVERIFY(!screen.warning());
        QVERIFY(!store.containsKey(QuillComposerToolbar::kWarningDismissedKey));
        QVERIFY(screen.toolbar->hasShownUnsupportedFormatWarning());
    }

    // The names in given are in the order of the clicks and so of the expected log. Those in
    // absent tell the test which callbacks to empty.
    void buttonsFollowTheCaller_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("absent");
        const QStringList all{u"divider"_s, u"image"_s, u"details"_s,
                              u"dice"_s,    u"video"_s, u"vote"_s};
        QTest::newRow("thread composer: every button") << all << QStringList();
        QTest::newRow("details body: no 折叠说明, 投票 or 视频")
            << QStringList{u"divider"_s, u"image"_s, u"dice"_s}
            << QStringList{u"details"_s, u"video"_s, u"vote"_s};
        QTest::newRow("reply without video: no 视频")
            << QStringList{u"divider"_s, u"image"_s, u"details"_s, u"dice"_s, u"vote"_s}
            << QStringList{u"video"_s};
    }
    // An optional action left empty must remove its button, so the lookup gives null and not a
    // disabled button. The buttons that remain are clicked one by one and must each run their own
    // action.
    void buttonsFollowTheCaller()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, absent);
        InMemoryPreferencesStore store;
        ToolbarOnScreen screen;
        // Starts from the full set, which writes to this screen's log, and then empties the
        // optional ones the row names.
        QuillComposerToolbarActions actions = screen.log.all();
        if (absent.contains(u"details"_s)) {
            actions.onInsertDetails = {};
        }
        if (absent.contains(u"video"_s)) {
            actions.onInsertVideo = {};
        }
        if (absent.contains(u"vote"_s)) {
            actions.onOpenVotePanel = {};
        }
        screen.show(store, actions);
        for (const QString& name : absent) {
            QVERIFY2(!screen.button(name), qPrintable(name));
        }
        for (const QString& name : given) {
            ComposerToolbarButton* button = screen.button(name);
            QVERIFY2(button, qPrintable(name));
            button->click();
        }
        // Equal lists mean that each click ran its own action exactly once and no other.
        QCOMPARE(screen.log.ran, given);

        // The emotion button opens the picker; the component's buttons are always there.
        QVERIFY(screen.button(u"emotion"_s)->isEnabled());
        QCOMPARE(screen.button(u"emotion"_s)->toolTip(), u"表情"_s);
        for (const QString& name : {u"bold"_s,
                                    u"italic"_s,
                                    u"header-1"_s,
                                    u"header-2"_s,
                                    u"underline"_s,
                                    u"strike"_s,
                                    u"ordered-list"_s,
                                    u"bullet-list"_s,
                                    u"align-left"_s,
                                    u"align-center"_s,
                                    u"align-right"_s,
                                    u"text-color"_s,
                                    u"background-color"_s,
                                    u"link"_s,
                                    u"undo"_s,
                                    u"redo"_s,
                                    u"clear-format"_s,
                                    u"blockquote"_s,
                                    u"indent-increase"_s,
                                    u"indent-decrease"_s}) {
            QVERIFY2(screen.button(name), qPrintable(name));
        }
    }

    void buttonsWrapOnANarrowScreen()
    {
        InMemoryPreferencesStore store;
        // Keeps the warning from opening when the toolbar is expanded, so the test deals with the
        // layout alone.
        store.setBool(QuillComposerToolbar::kWarningDismissedKey, true);
        ToolbarOnScreen screen;
        screen.show(store, std::nullopt, 480);
        screen.clickToggle();
        // Counts a new row whenever the top edge differs from that of the button before: tops of
        // 0, 0, 36, 36 and 72 would give 3. A single button that is hidden or sticks out makes the
        // result 0, so an unfinished layout fails the check and is tried again.
        const auto rowsIfAllInside = [&] {
            int rows = 0;
            int lastTop = -1;
            for (ComposerToolbarButton* button :
                 screen.toolbar->findChildren<ComposerToolbarButton*>()) {
                // The buttons may sit in inner widgets, so their corners are converted to the
                // toolbar's coordinates before they are compared with its rectangle.
                const QRect box(button->mapTo(screen.toolbar, QPoint(0, 0)), button->size());
                if (!button->isVisible() || !screen.toolbar->rect().contains(box)) {
                    return 0;
                }
                if (box.top() != lastTop) {
                    ++rows;
                    lastTop = box.top();
                }
            }
            return rows;
        };
        // Every button shown inside the toolbar, on several rows.
        QTRY_VERIFY(rowsIfAllInside() >= 3);
    }

    // Undo and redo stand together beside the toggle at every width; no button of the strip
    // is left alone on a row of its own.
    void undoAndRedoStayTogether_data()
    {
        QTest::addColumn<int>("width");
        for (const int width : {900, 480, 440, 400, 360}) {
            QTest::addRow("%d", width) << width;
        }
    }

    // Measures positions after the layout has run, all in the toolbar's coordinates, because the
    // buttons and the toggle need not share a parent.
    void undoAndRedoStayTogether()
    {
        QFETCH(int, width);
        InMemoryPreferencesStore store;
        ToolbarOnScreen screen;
        screen.show(store, std::nullopt, width);
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
        // Delivers layout requests that are still queued, so that the positions read below are
        // settled ones. Nothing here is retried.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const auto topOf = [&](QWidget* widget) {
            return widget->mapTo(screen.toolbar, QPoint(0, 0)).y();
        };
        auto* toggle = screen.toolbar->findChild<ComposerToolbarExpandToggle*>(
            u"composer-toolbar-expand-toggle"_s);
        QCOMPARE(topOf(screen.button(u"redo"_s)), topOf(screen.button(u"undo"_s)));
        // The toggle may differ in height from the buttons, so equal tops are not asked for. A
        // distance smaller than its height means that they overlap vertically and share a row.
        QVERIFY(qAbs(topOf(screen.button(u"undo"_s)) - topOf(toggle)) < toggle->height());
        // Counts buttons by the top edge of their row; a top edge not met before starts at 0.
        QMap<int, int> buttonsPerRow;
        auto* strip = screen.toolbar->findChild<QWidget*>(u"composer-toolbar-strip"_s);
        for (ComposerToolbarButton* button : strip->findChildren<ComposerToolbarButton*>()) {
            ++buttonsPerRow[topOf(button)];
        }
        QVERIFY(buttonsPerRow.size() <= 3);
        // The const view keeps the loop from detaching the shared map.
        for (const int count : std::as_const(buttonsPerRow)) {
            // A single row passes with any number of buttons. With several, each needs at least
            // two: rows of 9, 9 and 1 would fail on the last.
            QVERIFY2(buttonsPerRow.size() == 1 || count > 1, qPrintable(QString::number(count)));
        }
    }

    // One document goes through a chain of presses, each building on the one before. Inline
    // formats reach the selected "ab", while header and indent belong to the line and land on its
    // break.
    void formatButtonsActOnTheSelection()
    {
        InMemoryPreferencesStore store;
        ToolbarOnScreen screen;
        screen.controller.setDelta(deltaOf(j(R"([{"insert":"abc\n"}])")), ComposerSelection{0, 2});
        screen.show(store);
        // Loading a document is not a step to undo, so the button starts out disabled.
        QVERIFY(!screen.button(u"undo"_s)->isEnabled());
        screen.button(u"bold"_s)->click();
        screen.button(u"header-1"_s)->click();
        QCOMPARE(screen.controller.delta().toJsonString(),
                 compact(j(R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"c"},)"
                           R"({"insert":"\n","attributes":{"header":1}}])")));
        QVERIFY(screen.button(u"bold"_s)->isActive());
        QVERIFY(screen.button(u"header-1"_s)->isActive());
        QVERIFY(!screen.button(u"header-2"_s)->isActive());
        QVERIFY(screen.button(u"undo"_s)->isEnabled());

        // Pressed again, a toggle takes its attribute off.
        screen.button(u"bold"_s)->click();
        QVERIFY(!screen.button(u"bold"_s)->isActive());
        // Puts bold back, as the comparisons that follow expect it.
        screen.button(u"bold"_s)->click();

        // Two steps in and one out leave an indent of 1, which shows that the steps add up and
        // that stepping back does not reset to none.
        screen.button(u"indent-increase"_s)->click();
        screen.button(u"indent-increase"_s)->click();
        screen.button(u"indent-decrease"_s)->click();
        QCOMPARE(screen.controller.delta().toJsonString(),
                 compact(j(R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"c"},)"
                           R"({"insert":"\n","attributes":{"header":1,"indent":1}}])")));
        // One press clears every attribute of the selection in one step.
        screen.button(u"clear-format"_s)->click();
        QCOMPARE(screen.controller.delta().toJsonString(), compact(j(R"([{"insert":"abc\n"}])")));
        // A single undo must bring back bold, header and indent together, which proves that they
        // were cleared in one step.
        screen.button(u"undo"_s)->click();
        QCOMPARE(screen.controller.delta().toJsonString(),
                 compact(j(R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"c"},)"
                           R"({"insert":"\n","attributes":{"header":1,"indent":1}}])")));
        QVERIFY(screen.button(u"redo"_s)->isEnabled());
    }

    void linkFlow_data()
    {
        // The proposed columns are what the link editor must be opened with, answered and
        // answerCard choose its reply, and expected is the document after that reply.
        QTest::addColumn<QString>("initial");
        QTest::addColumn<ComposerSelection>("selection");
        QTest::addColumn<QString>("proposedText");
        QTest::addColumn<QString>("proposedHref");
        QTest::addColumn<bool>("proposesCard");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("answerCard");
        QTest::addColumn<QString>("expected");
        // The card's record holds just the three texts given here and no generated id, so this
        // test can compare the document unmasked.
        const QString card = composerEmbedText::embedOp(
            quill_embed_keys::kCardLink,
            PelorandCardLinkEmbedData{u"卡片"_s, u"https://c.test/t"_s, u"_blank"_s}
                .toJsonString());
        // The caret at 3 selects nothing but lies inside the link on "cd". The editor is offered
        // that whole run, from 2 to 4, and the new text takes the place of all of it.
        QTest::newRow("a text link's whole run is replaced")
            << j(R"([{"insert":"ab"},{"insert":"cd","attributes":{"link":"https://a.test"}},)"
                 R"({"insert":"ef\n"}])")
            << ComposerSelection::collapsed(3) << u"cd"_s << u"https://a.test"_s << false << true
            << false
            << j(R"([{"insert":"ab"},{"insert":"新文字","attributes":{"link":"https://c.test/t"}},)"
                 R"({"insert":"ef\n"}])");
        // Positions 1 to 3 cover "bc", which is proposed as the text. It has no link yet, so the
        // address is proposed empty.
        QTest::newRow("the selected text becomes a link")
            << j(R"([{"insert":"abcd\n"}])") << ComposerSelection{1, 3} << u"bc"_s << QString()
            << false << true << false
            << j(R"([{"insert":"a"},{"insert":"新文字","attributes":{"link":"https://c.test/t"}},)"
                 R"({"insert":"d\n"}])");
        // The stored address ends in a marker, which selects the card type and is cut off before
        // the address is offered. The card goes in as a block at caret 3 and so splits "cd": c and
        // d end up on lines of their own, both still linked with the marker in place.
        QTest::newRow("the card marker proposes a card; the text link stays")
            << j(R"([{"insert":"ab"},{"insert":"cd","attributes":{"link":"https://c.test/t#__pelorand_card_link__"}},)"
                 R"({"insert":"\n"}])")
            << ComposerSelection::collapsed(3) << u"cd"_s << u"https://c.test/t"_s << true << true
            << true
            << j(R"([{"insert":"ab"},{"insert":"c","attributes":{"link":"https://c.test/t#__pelorand_card_link__"}},)"
                 R"({"insert":"\n"},)") +
                   card +
                   j(R"(,{"insert":"\n"},{"insert":"d","attributes":{"link":"https://c.test/t#__pelorand_card_link__"}},)"
                     R"({"insert":"\n"}])");
        // A caret in plain text has neither a text nor an address to propose.
        QTest::newRow("cancelled: nothing changes")
            << j(R"([{"insert":"abcd\n"}])") << ComposerSelection::collapsed(4) << QString()
            << QString() << false << false << false << j(R"([{"insert":"abcd\n"}])");
    }
    void linkFlow()
    {
        QFETCH(QString, initial);
        QFETCH(ComposerSelection, selection);
        QFETCH(QString, proposedText);
        QFETCH(QString, proposedHref);
        QFETCH(bool, proposesCard);
        QFETCH(bool, answered);
        QFETCH(bool, answerCard);
        QFETCH(QString, expected);
        InMemoryPreferencesStore store;
        ToolbarOnScreen screen;
        screen.controller.setDelta(deltaOf(initial), selection);
        screen.show(store);
        int asked = 0;
        // Takes the dialog's place: checks what the toolbar proposes, then replies as the row
        // says.
        ComposerLinkEditorDialog::setAnswerHook([&](const QString& href, const QString& text,
                                                    ComposerLinkNodeType type,
                                                    const ComposerLinkEditorOptions& options)
                                                    -> std::optional<ComposerLinkEditorResult> {
            ++asked;
            // On failure QCOMPARE leaves the enclosing function with a bare return, which does not
            // fit a lambda that returns an optional. The inner lambda returns nothing, so the
            // macro can be used in it.
            [&] {
                QCOMPARE(text, proposedText);
                QCOMPARE(href, proposedHref);
                QCOMPARE(type == ComposerLinkNodeType::cardLink, proposesCard);
                QCOMPARE(options.title, u"插入链接"_s);
                QCOMPARE(options.allowedTypes.size(), 2);
            }();
            if (!answered) {
                return std::nullopt;
            }
            return ComposerLinkEditorResult{
                answerCard ? u"卡片"_s : u"新文字"_s, u"https://c.test/t"_s,
                answerCard ? ComposerLinkNodeType::cardLink : ComposerLinkNodeType::link};
        });
        screen.button(u"link"_s)->click();
        // Waiting for the hook first matters to the cancelled row: its document is meant to stay
        // the same, so the comparison below would pass even before the editor had been asked.
        QTRY_COMPARE(asked, 1);
        QTRY_COMPARE(screen.controller.delta().toJsonString(), compact(expected));
        QCOMPARE(composerDocumentFault(screen.controller), QString());
        if (answered) {
            // One step to take back.
            screen.controller.undo();
            QCOMPARE(screen.controller.delta().toJsonString(), compact(initial));
        }
    }

    // Two rounds on one selection: the first sets a background colour, the second clears it. The
    // bold attribute must survive both.
    void colourIsSetThenCleared()
    {
        InMemoryPreferencesStore store;
        ToolbarOnScreen screen;
        screen.controller.setDelta(
            deltaOf(j(R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"c\n"}])")),
            ComposerSelection{0, 2});
        screen.show(store);
        // The hook captures this by reference, so assigning a new answer later changes its next
        // reply. The alpha of 0x40 must not reach the document, which gets #80e91e.
        std::optional<ColorPickerDialogResult> answer =
            ColorPickerDialogResult{QColor(0x80, 0xe9, 0x1e, 0x40), false};
        QColor preselected;
        ColorPickerDialog::setAnswerHook(
            [&](const QColor& initial, const ColorPickerDialogOptions&) {
                preselected = initial;
                return answer;
            });
        screen.button(u"background-color"_s)->click();
        QTRY_COMPARE(
            screen.controller.delta().toJsonString(),
            compact(j(R"([{"insert":"ab","attributes":{"bold":true,"background":"#80e91e"}},)"
                      R"({"insert":"c\n"}])")));
        // Nothing was stored as background yet, so the picker started from black.
        QCOMPARE(preselected, QColor(Qt::black));
        // The swatch repeats the stored colour at full alpha, and just on the button it belongs
        // to.
        QVERIFY(screen.button(u"background-color"_s)->swatch() == QColor(0x80, 0xe9, 0x1e));
        QVERIFY(!screen.button(u"text-color"_s)->swatch());

        answer = ColorPickerDialogResult{std::nullopt, true};
        screen.button(u"background-color"_s)->click();
        // Shows that the second round reached the picker, and that it opened with the colour read
        // back from the document.
        QTRY_COMPARE(preselected, QColor(0x80, 0xe9, 0x1e));
        QTRY_COMPARE(
            screen.controller.delta().toJsonString(),
            compact(j(R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"c\n"}])")));
        // With the attribute gone the button has no swatch at all, rather than a black one.
        QVERIFY(!screen.button(u"background-color"_s)->swatch());
    }
};

QTEST_MAIN(TestQuillComposerToolbar)
#include "test_quill_composer_toolbar.moc"
