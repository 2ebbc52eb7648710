/*
 * Exercises the collapsible details card in a real window, together with the sheet that edits it.
 * A record goes into the card; toggling it or saving the sheet sends a new record out through the
 * change callback, while dismissing the sheet must send none. CardOnScreen collects those records,
 * so most tests judge an action by what was reported and by the card's own data(). The sheet, the
 * preview's cards, the arrow and the discard question settle later, so they are awaited with the
 * QTRY macros before being used.
 */
#include "models/composer/pelorand_details_embed_data.h"
#include "support/fake_answer_gate.h"
#include "utils/detach.h"
#include "utils/next_signal.h"
#include "viewModels/composer/composer_document_controller.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/sheet_host.h"
#include "widgets/composer/composer_text_edit.h"
#include "widgets/composer/details/details_body_preview.h"
#include "widgets/composer/details/details_edit_sheet.h"
#include "widgets/composer/details/details_edit_sheet_content.h"
#include "widgets/composer/details/details_embed_card.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QuillDelta bodyOf(std::initializer_list<QuillOp> ops)
{
    QuillDelta body;
    for (const QuillOp& op : ops) {
        body.append(op);
    }
    return body;
}

QuillOp bodyText(const QString& value)
{
    return QuillOp::text(value);
}

// A note inside a note, carried as a JSON string like other embed records here. The preview and
// the sheet show it as an unsupported card, and saving must keep it.
QuillOp cardNestedNote()
{
    PelorandDetailsEmbedData inner;
    inner.summary = u"里层"_s;
    return QuillOp::embed(u"pelorand-details"_s, json::toStd(inner.toJsonString()));
}

// A card on screen in a window of the given height, reporting into changes.
struct CardOnScreen {
    QWidget window;
    // Owned by window as its child widget, so it is not deleted here.
    DetailsEmbedCard* card = nullptr;
    QList<PelorandDetailsEmbedData> changes;
    bool removed = false;

    explicit CardOnScreen(const PelorandDetailsEmbedData& data, bool readOnly = false,
                          int windowHeight = 800)
    {
        auto* column = new QVBoxLayout(&window);
        card = new DetailsEmbedCard(data, readOnly, {}, &window);
        // Both callbacks capture this, so the struct must stay where it was built; its QWidget
        // member rules out copying and moving.
        card->setOnChanged([this](const PelorandDetailsEmbedData& record) { changes << record; });
        card->setOnRemove([this] { removed = true; });
        column->addWidget(card);
        // Takes up the spare height, so the card is not stretched to fill a tall window.
        column->addStretch(1);
        window.resize(600, windowHeight);
        window.show();
    }
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return window.findChild<T*>(name);
    }
    // Presses "编辑" and waits for the sheet's content.
    DetailsEditSheetContent* openSheet()
    {
        find<QPushButton>(u"details-embed-edit-button"_s)->click();
        DetailsEditSheetContent* content = nullptr;
        // On failure QTRY_VERIFY leaves the enclosing function with a plain return, which does not
        // fit a function that returns a pointer. The lambda absorbs that return, so after a
        // timeout openSheet() gives null and the caller has to check the result itself.
        [&] {
            QTRY_VERIFY((content = find<DetailsEditSheetContent>(u"details-editor-sheet"_s)));
        }();
        return content;
    }
    SheetHost* sheet() const { return window.findChild<SheetHost*>(); }
};

} // namespace

class TestDetailsEmbedCard final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests, and the setting is static, so it holds for each sheet opened
    // afterwards.
    void initTestCase() { SheetHost::setAnimationsEnabled(false); }

    void headerShowsTheTrimmedSummary_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("shown");
        QTest::newRow("blank: the arrow alone") << u"  \n "_s << QString();
        QTest::newRow("spaces around the words") << u"  剧透 警告 "_s << u"剧透 警告"_s;
    }
    void headerShowsTheTrimmedSummary()
    {
        QFETCH(QString, summary);
        QFETCH(QString, shown);
        PelorandDetailsEmbedData data;
        data.summary = summary;
        CardOnScreen screen(data);
        auto* label = screen.find<QLabel>(u"details-embed-summary"_s);
        // isVisible() is true only in a shown window, which CardOnScreen provides. A blank summary
        // hides just the label; the arrow and the remove button stay.
        QCOMPARE(label->isVisible(), !shown.isEmpty());
        QCOMPARE(label->text(), shown);
        QVERIFY(screen.find(u"details-embed-arrow"_s)->isVisible());
        QVERIFY(screen.find<QToolButton>(u"details-embed-remove-button"_s)->isVisible());
        QCOMPARE(screen.find<QToolButton>(u"details-embed-remove-button"_s)->toolTip(),
                 u"移除折叠说明"_s);
    }

    void readOnlyCardHasNoButtonsButStillToggles()
    {
        CardOnScreen screen(PelorandDetailsEmbedData::initial(), true);
        QVERIFY(!screen.find(u"details-embed-edit-button"_s));
        QVERIFY(!screen.find(u"details-embed-remove-button"_s));
        QTest::mouseClick(screen.find(u"details-embed-header"_s), Qt::LeftButton);
        // Read-only blocks editing and removal, but a toggle is still reported as a changed
        // record.
        QCOMPARE(screen.changes.size(), 1);
        QVERIFY(screen.changes.last().initiallyExpanded);
    }

    void everyToggleIsReportedAndARebuildWithTheSameFlagKeepsIt()
    {
        CardOnScreen screen(PelorandDetailsEmbedData::initial());
        QCOMPARE(screen.find<QLabel>(u"details-embed-collapsed-hint"_s)->text(),
                 u"点击展开查看内容"_s);
        // A collapsed card also opens with a click on its body zone, where the hint is shown, not
        // only with one on the header.
        QTest::mouseClick(screen.find(u"details-embed-body"_s), Qt::LeftButton);
        QVERIFY(screen.card->isExpanded());
        // isExpanded() flips at once, while the arrow reaches its end value later: 1 for expanded,
        // 0 for collapsed.
        QTRY_COMPARE(screen.card->arrowTurn(), 1.0);
        QTest::mouseClick(screen.find(u"details-embed-header"_s), Qt::LeftButton);
        QVERIFY(!screen.card->isExpanded());
        QTRY_COMPARE(screen.card->arrowTurn(), 0.0);
        QCOMPARE(screen.changes.size(), 2);
        QVERIFY(screen.changes.at(0).initiallyExpanded);
        QVERIFY(!screen.changes.at(1).initiallyExpanded);

        // The record still says collapsed: the user's choice stays.
        screen.card->toggleExpanded();
        // Differs from the first record in its summary only, and the flag is false in both, so
        // setData() must leave the card expanded as the user set it.
        PelorandDetailsEmbedData same = PelorandDetailsEmbedData::initial();
        same.summary = u"新"_s;
        screen.card->setData(same);
        QVERIFY(screen.card->isExpanded());
        // A record whose flag changed sets it.
        screen.card->setData(same.copyWith({.initiallyExpanded = true}));
        QVERIFY(screen.card->isExpanded());
        // The same record collapses the card this time. What counts is the flag against that of
        // the record set before: false after false kept the card open, but the call above set
        // true, so false is now a change.
        screen.card->setData(same);
        QVERIFY(!screen.card->isExpanded());
    }

    void thePreviewShowsTheBodyAndLetsClicksThrough_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        // A body of nothing but spaces and line breaks counts as empty.
        QTest::newRow("line breaks and spaces: the empty text")
            << bodyOf({bodyText(u"  \n \n\n"_s)}).toJsonString() << u"details-body-preview-empty"_s;
        // A divider has no text but still counts as content, so the empty text must not appear.
        QTest::newRow("only a divider: the divider")
            << bodyOf({QuillOp::embed(u"divider"_s, "hr"), bodyText(u"\n"_s)}).toJsonString()
            << u"details-body-divider-embed"_s;
        QTest::newRow("a nested note: the unsupported card")
            << bodyOf({cardNestedNote(), bodyText(u"\n"_s)}).toJsonString()
            << u"composer-unsupported-embed-pelorand-details"_s;
    }
    void thePreviewShowsTheBodyAndLetsClicksThrough()
    {
        QFETCH(QString, body);
        QFETCH(QString, shown);
        PelorandDetailsEmbedData data;
        data.bodyDeltaJson = QuillDelta::fromJsonString(body);
        data.initiallyExpanded = true;
        CardOnScreen screen(data);
        QWidget* view = nullptr;
        QTRY_VERIFY((view = screen.find(shown)) && view->isVisible());
        // The zone fits the whole preview once its cards are built.
        QWidget* zone = screen.find(u"details-embed-body"_s);
        QTRY_COMPARE(zone->height(), screen.card->preview()->sizeHint().height());
        // The lower left corner of the shown widget lies inside the zone, so the zone does not cut
        // it off at the bottom.
        QVERIFY(zone->rect().contains(view->mapTo(zone, view->rect().bottomLeft())));
        if (shown == u"details-body-preview-empty"_s) {
            QCOMPARE(static_cast<QLabel*>(view)->text(), u"当前还没有补充内容。"_s);
        }
        // Nothing in the preview can be removed.
        QVERIFY(!screen.card->preview()->findChild<QToolButton*>());
        // A click on the preview, found by position as the window finds it, toggles.
        const QPoint at = view->mapTo(&screen.window, view->rect().center());
        // childAt() passes over widgets that are transparent for mouse events, so the hit has to
        // be something other than the preview or one of its children.
        QWidget* hit = screen.window.childAt(at);
        QVERIFY(hit && hit != screen.card->preview() && !screen.card->preview()->isAncestorOf(hit));
        // Sent to the native window, so that Qt picks the receiving widget itself. A click sent
        // straight to a widget would skip that step and prove nothing about the preview letting it
        // through.
        QTest::mouseClick(screen.window.windowHandle(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(screen.changes.size(), 1);
        // The card started expanded, so one click collapses it.
        QVERIFY(!screen.changes.last().initiallyExpanded);
    }

    void thePreviewIsRemadeOnlyForANewBody()
    {
        PelorandDetailsEmbedData data;
        data.bodyDeltaJson = bodyOf({bodyText(u"一\n"_s)});
        data.initiallyExpanded = true;
        CardOnScreen screen(data);
        // The controller's address tells whether the preview was rebuilt: the same pointer after
        // setData() means that it was kept.
        ComposerDocumentController* first = screen.card->preview()->controller();
        QVERIFY(first);
        screen.card->setData(data.copyWith({.summary = u"s"_s}));
        QCOMPARE(screen.card->preview()->controller(), first);
        screen.card->setData(data.copyWith({.bodyDeltaJson = bodyOf({bodyText(u"二\n"_s)})}));
        // The text is compared rather than the address, since a new controller could be given the
        // address of the deleted one.
        QVERIFY(screen.card->preview()->controller());
        QCOMPARE(screen.card->preview()->controller()->plainText(), u"二\n"_s);
    }

    void theBodyBoxFollowsTheWindowHeight_data()
    {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<int>("boxHeight");
        // The box does not take a fixed share of the window: 180 of 400 is 45 percent, while 420
        // of 800 is 52.5 percent.
        QTest::newRow("800") << 800 << 420;
        QTest::newRow("400") << 400 << 180;
        QTest::newRow("500") << 500 << 244;
    }
    void theBodyBoxFollowsTheWindowHeight()
    {
        QFETCH(int, windowHeight);
        QFETCH(int, boxHeight);
        // The function is checked alone first, then the box in an opened sheet, so the sheet must
        // really use the computed height.
        QCOMPARE(detailsEditSheet::bodyBoxHeight(windowHeight), boxHeight);
        CardOnScreen screen(PelorandDetailsEmbedData::initial(), false, windowHeight);
        DetailsEditSheetContent* content = screen.openSheet();
        QVERIFY(content);
        QCOMPARE(content->bodyBox()->height(), boxHeight);
        // The whole sheet takes nine tenths of the window, such as 720 of 800, with two pixels
        // allowed for rounding.
        QVERIFY(qAbs(screen.find(u"details-editor"_s)->height() - int(windowHeight * 0.9)) <= 2);
        // Closes the sheet and waits until its content is gone while the window still exists.
        screen.sheet()->reject();
        QTRY_VERIFY(!screen.find(u"details-editor-sheet"_s));
    }

    void aDismissedSheetChangesNothing()
    {
        PelorandDetailsEmbedData data;
        data.summary = u"原来"_s;
        CardOnScreen screen(data);
        DetailsEditSheetContent* content = screen.openSheet();
        QVERIFY(content);
        // Both the summary and the body are changed, to show that the sheet works on its own
        // copies until it is saved.
        content->summaryField()->insertPlainText(u"改了"_s);
        content->insertBodyDice();
        // Calling reject() closes the sheet without the discard question, even with changes; the
        // question is tested separately below, through Esc and a click.
        screen.sheet()->reject();
        QTRY_VERIFY(!screen.find(u"details-editor-sheet"_s));
        QVERIFY(screen.changes.isEmpty());
        QCOMPARE(screen.card->data(), data);
    }

    // Esc or a click beside the sheet with a changed summary asks first; unchanged, it closes at
    // once.
    void dismissingChangesAsksFirst_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("changed");
        QTest::newRow("Esc, changed") << "escape" << true;
        QTest::newRow("beside, changed") << "beside" << true;
        QTest::newRow("Esc, unchanged") << "escape" << false;
        QTest::newRow("beside, unchanged") << "beside" << false;
    }
    void dismissingChangesAsksFirst()
    {
        QFETCH(QString, how);
        QFETCH(bool, changed);
        PelorandDetailsEmbedData data;
        data.summary = u"原来"_s;
        CardOnScreen screen(data);
        DetailsEditSheetContent* content = screen.openSheet();
        QVERIFY(content);
        if (changed) {
            content->summaryField()->insertPlainText(u"改了"_s);
        }
        SheetHost* sheet = screen.sheet();
        const auto dismiss = [&] {
            if (how == u"escape") {
                QTest::keyClick(content->summaryField(), Qt::Key_Escape);
            } else {
                // A point near the corner of the host, which lies beside the sheet's panel and not
                // on it.
                QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(2, 2));
            }
        };
        // Looks the dialog up anew each time, because it is gone after an answer and a second
        // dismissal brings up another one; a stored pointer would go stale.
        const auto question = [&screen] {
            return screen.window.findChild<ConfirmDialog*>(u"composer-discard-dialog"_s);
        };
        // The sheet opened with the keyboard in the summary.
        QTRY_VERIFY(content->summaryField()->hasFocus());
        dismiss();
        if (!changed) {
            QTRY_VERIFY(!screen.find(u"details-editor-sheet"_s));
            QVERIFY(!question());
            return;
        }
        QTRY_VERIFY(question() && question()->isVisible());
        // Cancel keeps the sheet open with the typed text, so the next dismissal has to ask again.
        // Confirm then closes the sheet and drops the changes.
        QTest::mouseClick(question()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!question());
        QVERIFY(screen.find(u"details-editor-sheet"_s));
        QVERIFY(content->summaryField()->toPlainText().contains(u"改了"_s));
        dismiss();
        QTRY_VERIFY(question() && question()->isVisible());
        QTest::mouseClick(question()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen.find(u"details-editor-sheet"_s));
        QVERIFY(screen.changes.isEmpty());
        QCOMPARE(screen.card->data(), data);
    }

    // The sheet closing while the picker is open: the picture that comes afterwards goes nowhere.
    void aPictureAfterTheSheetClosedGoesNowhere()
    {
        PelorandDetailsEmbedData data;
        data.summary = u"原来"_s;
        CardOnScreen screen(data);
        FakeAnswerGate gate;
        // Shared between the test and the coroutine, so the flag stays valid for whichever of them
        // lasts longer.
        auto answered = std::make_shared<bool>(false);
        screen.card->setOnPickImage(
            [&gate, answered]() -> QCoro::Task<std::optional<PelorandImagePlaceholderEmbedData>> {
                // A coroutine lambda's captures live in the lambda object, not in the coroutine
                // frame. This local copy lives in the frame, so it stays usable after the wait
                // even if the callback has been destroyed by then. The captured gate is needed
                // only before the wait.
                const std::shared_ptr<bool> done = answered;
                co_await nextSignal(&gate, &FakeAnswerGate::released);
                *done = true;
                PelorandImagePlaceholderEmbedData image;
                image.attachmentId = u"picked-1"_s;
                co_return image;
            });
        DetailsEditSheetContent* content = screen.openSheet();
        QVERIFY(content);
        // Started without waiting for it, since the picker cannot answer until the gate is
        // released further down.
        detach(content->insertBodyImage(), content, u"insert an image into a note"_s);
        screen.sheet()->reject();
        QTRY_VERIFY(!screen.find(u"details-editor-sheet"_s));
        // Released only after the sheet's content is gone. The other way round, the picture would
        // reach an open sheet and the test would miss its case.
        gate.release();
        QTRY_VERIFY(*answered);
        // The flag is set before the coroutine returns its picture, so pending events get one more
        // turn; a late insertion or report would then show up in the checks below.
        QCoreApplication::processEvents();
        QVERIFY(screen.changes.isEmpty());
        QCOMPARE(screen.card->data(), data);
    }

    void savingUnchangedReportsAnEqualRecordWithTheSummaryAsTyped()
    {
        PelorandDetailsEmbedData data;
        data.summary = u"  前后有空格  "_s;
        // The nested note is here to show that a block the sheet cannot edit still comes through a
        // save unchanged.
        data.bodyDeltaJson = bodyOf({bodyText(u"正文\n"_s), cardNestedNote(), bodyText(u"\n"_s)});
        CardOnScreen screen(data);
        DetailsEditSheetContent* content = screen.openSheet();
        QVERIFY(content);
        QCOMPARE(content->summaryField()->toPlainText(), data.summary);
        // The nested note can be removed in the sheet, but is kept unless it is.
        QTRY_VERIFY(content->findChild<QToolButton*>(u"composer-unsupported-remove-button"_s));
        screen.find<QPushButton>(u"details-editor-save-button"_s)->click();
        QTRY_VERIFY(!screen.find(u"details-editor-sheet"_s));
        // Saving reports one record even when nothing was edited. The outer spaces of the summary
        // survive, as only the header trims them for display.
        QCOMPARE(screen.changes.size(), 1);
        QCOMPARE(screen.changes.first(), data);
    }

    void savingWritesTheSheetsSummaryBodyAndTheCardsExpansion()
    {
        PelorandDetailsEmbedData data;
        data.bodyDeltaJson = bodyOf({bodyText(u"abcd\n"_s), cardNestedNote(), bodyText(u"\n"_s)});
        CardOnScreen screen(data);
        screen.card->toggleExpanded();
        // Drops the report made by the toggle, so that the save is the only one counted below.
        screen.changes.clear();
        DetailsEditSheetContent* content = screen.openSheet();
        QVERIFY(content);
        content->summaryField()->insertPlainText(u"标题 "_s);
        // Puts the caret between "ab" and "cd", so the dice has to split a line of text.
        content->body().setSelection(ComposerSelection::collapsed(2));
        content->insertBodyDice();
        // The dice gets a line of its own: a line break at 2, the embed at 3 and another line
        // break at 4. The caret lands at 5, in front of "cd".
        QCOMPARE(content->body().selection(), ComposerSelection::collapsed(5));
        QToolButton* removeNested = nullptr;
        QTRY_VERIFY((removeNested = content->findChild<QToolButton*>(
                         u"composer-unsupported-remove-button"_s)));
        // Removes the note's single character but leaves the line break after it.
        removeNested->click();
        screen.find<QPushButton>(u"details-editor-save-button"_s)->click();
        QTRY_COMPARE(screen.changes.size(), 1);
        const PelorandDetailsEmbedData saved = screen.changes.first();
        QCOMPARE(saved.summary, u"标题 "_s);
        // The record given to the card said collapsed, so this value comes from the toggle made
        // before the sheet was opened.
        QVERIFY(saved.initiallyExpanded);
        // The body starts with 7 characters: "abcd", a line break, the note and another line
        // break. The dice with its two line breaks makes 10, and removing the note leaves 9.
        QCOMPARE(saved.bodyDeltaJson.length(), 9);
        ComposerDocumentController check;
        check.setDelta(saved.bodyDeltaJson);
        // U+FFFC stands for an embed in the plain text. The empty last line is where the nested
        // note was.
        QCOMPARE(check.plainText(), u"ab\n\uFFFC\ncd\n\n"_s);
        QCOMPARE(check.embeds().front().key, u"pelorand-dice"_s);
    }
};

QTEST_MAIN(TestDetailsEmbedCard)
#include "test_details_embed_card.moc"
