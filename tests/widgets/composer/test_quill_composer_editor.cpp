/*
 * Checks a rich-text post editor on screen: real clicks and keys go into the widget, and the
 * results are read back from the controller's delta and selection, the embed cards' widgets and
 * the callbacks. Each test builds its own EditorOnScreen, sets callbacks before show(), loads a
 * delta given as JSON, and waits for settled() before it looks up cards, because these are built
 * over later turns of the event loop. Offsets tie the parts together: an embed takes one position
 * in the document, and that position appears in widget names, callback arguments and viewAt(). The
 * helpers at the top build deltas and turn document positions into pixels for the layout and
 * scrolling tests.
 */
#include "models/composer/quill_embed_keys.h"
#include "support/composer_document_checks.h"
#include "support/thread_cpu_time.h"
#include "support/try_hang_guard.h"
#include "support/ui/composer_editor_on_screen.h"
#include "viewModels/composer/composer_block_embed_insertion.h"
#include "viewModels/composer/composer_document_controller.h"
#include "widgets/composer/cards/image_caption_dialog.h"
#include "widgets/composer/composer_text_edit.h"
#include "widgets/composer/embeds/block_embed_frame.h"
#include "widgets/composer/embeds/embed_host.h"
#include "widgets/composer/quill_composer_editor.h"
#include "widgets/composer/toolbar/composer_link_editor_dialog.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// The affinity is a column type in a QTest data table, which keeps its cells by meta type.
Q_DECLARE_METATYPE(ComposerTextAffinity)

namespace {

using composerTestText::deltaOf;

// Gives one op as a bare JSON object, so that a test can join it with other ops inside its own
// brackets. The delta serializes as an array of one, "[{...}]"; mid(1) and chopped(1) take off the
// two brackets. The arguments are read as UTF-8, which lets callers pass Chinese titles as plain
// literals.
QString cardLinkOp(const char* title, const char* href, const char* target)
{
    PelorandCardLinkEmbedData data{QString::fromUtf8(title), QString::fromUtf8(href),
                                   QString::fromUtf8(target)};
    return QuillDelta({QuillOp::embed(u"pelorand-card-link"_s, json::toStd(data.toJsonString()))})
        .toJsonString()
        .mid(1)
        .chopped(1);
}

using EditorOnScreen = ComposerEditorOnScreen;

// Where the edit lays out the object character at offset, in its viewport.
QPoint objectTopLeft(const ComposerTextEdit& edit, qsizetype offset)
{
    // QTextLayout counts positions from the start of its block, so the block's position is
    // subtracted before asking for the line and for the x on it. With "ab\n" before an embed at 3,
    // the block starts at 3 and the position in the layout is 0.
    const QTextBlock block = edit.document()->findBlock(int(offset));
    const QTextLine line = block.layout()->lineForTextPosition(int(offset - block.position()));
    const QPointF at = edit.document()->documentLayout()->blockBoundingRect(block).topLeft() +
                       QPointF(line.cursorToX(int(offset - block.position())), line.y());
    // The layout gives document coordinates. Taking off the scroll bar's value makes them viewport
    // coordinates, which is what a card's geometry is compared with.
    return at.toPoint() - QPoint(0, edit.verticalScrollBar()->value());
}

// The line at the top of what the area shows and where its top stands in the area's viewport.
struct TopLine {
    // The handle stays good while the text is not edited; the test that keeps one only scrolls.
    QTextBlock block;
    int top = 0;
};

// Goes from document to edit viewport to area viewport. The result is negative when the block
// begins above the visible part, and mapTo() needs the area's viewport to be an ancestor of the
// edit's.
int topInArea(const EditorOnScreen& screen, const QTextBlock& block)
{
    const ComposerTextEdit& edit = *screen.editor->textEdit();
    const qreal top = edit.document()->documentLayout()->blockBoundingRect(block).top() -
                      edit.verticalScrollBar()->value();
    return edit.viewport()->mapTo(screen.area->viewport(), QPoint(0, qRound(top))).y();
}

// Runs the mapping of topInArea() backwards: the area's top edge becomes a document y, and the hit
// test turns that into a block. The block's own top is then measured, so a line cut by the edge
// gives a value below zero.
TopLine topLine(const EditorOnScreen& screen)
{
    const ComposerTextEdit& edit = *screen.editor->textEdit();
    const int y = edit.viewport()->mapFrom(screen.area->viewport(), QPoint(0, 0)).y() +
                  edit.verticalScrollBar()->value();
    // FuzzyHit takes the nearest position when the point is not exactly on text, as in the space
    // beside a card, where an exact hit could give -1.
    const int position = edit.document()->documentLayout()->hitTest(QPointF(0, y), Qt::FuzzyHit);
    const QTextBlock block = edit.document()->findBlock(position);
    return {block, topInArea(screen, block)};
}

// A numbered line and a divider card after it, count times.
QString linesWithDividers(int count)
{
    // Each round adds a text line, an embed and the newline that ends the embed's own line. For i
    // = 0 the text takes positions 0 to 10, the divider 11 and its newline 12, so the next line
    // starts at 13. The last embed therefore stands at length - 2.
    std::vector<QuillOp> ops;
    for (int i = 0; i < count; ++i) {
        ops.push_back(QuillOp::text(u"第 %1 段 text\n"_s.arg(i)));
        ops.push_back(QuillOp::embed(u"divider"_s, "hr"));
        ops.push_back(QuillOp::text(u"\n"_s));
    }
    return QuillDelta(std::move(ops)).toJsonString();
}

} // namespace

using EditorAction = std::function<void(EditorOnScreen&)>;
// Lets a data row carry a whole action as a column. The macro specializes a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(EditorAction)

class TestQuillComposerEditor final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this after each test function and each data row, also after a failed one. The
    // hook is static and may capture a test's locals by reference, so it must not outlive that
    // test.
    void cleanup() { ComposerLinkEditorDialog::setAnswerHook({}); }

    // Each row names a tap zone by the offset of its embed and gives the caret expected after a
    // click. Affinity matters as well as offset, since it tells the end of one line from the start
    // of the next.
    void tapZonesPutTheCaretBesideTheEmbed_data()
    {
        QTest::addColumn<QString>("delta");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<qsizetype>("caret");
        QTest::addColumn<ComposerTextAffinity>("affinity");
        const auto down = ComposerTextAffinity::downstream;
        const auto up = ComposerTextAffinity::upstream;
        const QString endingDivider = u"[{\"insert\":\"ab\\n\"},{\"insert\":{\"divider\":\"hr\"}},"
                                      "{\"insert\":\"\\n\"}]"_s;
        // The embed is at 0 with no line above it, so the caret goes to the embed's own offset.
        QTest::newRow("above an embed opening the document")
            << u"[{\"insert\":{\"divider\":\"hr\"}},{\"insert\":\"\\nxy\\n\"}]"_s
            << u"divider_embed_before_gesture_0"_s << qsizetype(0) << down;
        // "ab\n" fills 0 to 2 and the divider is at 3. The newline after it, at 4, is the last
        // character, so the caret stops there and has no next line to move to.
        QTest::newRow("below an embed ending the document")
            << endingDivider << u"divider_embed_after_gesture_3"_s << qsizetype(4) << down;
        // The caret goes to 2, just before the newline that ends "ab", and upstream keeps it on
        // that line.
        QTest::newRow("above an embed under a text line: the end of that line")
            << endingDivider << u"divider_embed_before_gesture_3"_s << qsizetype(2) << up;
        // Here a line follows: the card is at 3, its newline at 4 and "cd" starts at 5, so the
        // caret passes the newline, unlike in the row where the embed ends the document.
        QTest::newRow("below a card link: the start of the next line")
            << u"[{\"insert\":\"ab\\n\"},"_s + cardLinkOp("t", "https://a.test", "") +
                   u",{\"insert\":\"\\ncd\\n\"}]"_s
            << u"card_link_embed_after_gesture_3"_s << qsizetype(5) << down;
    }
    void tapZonesPutTheCaretBesideTheEmbed()
    {
        QFETCH(QString, delta);
        QFETCH(QString, gesture);
        QFETCH(qsizetype, caret);
        QFETCH(ComposerTextAffinity, affinity);
        EditorOnScreen screen;
        screen.show(delta);
        QTRY_VERIFY(screen.settled());
        QWidget* target = screen.find(gesture);
        QVERIFY2(target, qPrintable(gesture));
        QVERIFY(target->isVisible());
        QCOMPARE(target->height(), 6);
        // A real mouse click at the centre covers the zone's hit area as well as its handler. The
        // height of 6 checked before it is the whole target the user has.
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        QCOMPARE(screen.controller.selection(), ComposerSelection::collapsed(caret, affinity));
        // The widget's record of the selection has to agree with the controller's, or the two
        // would describe different carets.
        QCOMPARE(screen.editor->lastSelection(), screen.controller.selection());
    }

    // Zone names end in the embed's current offset, so they have to change when text above the
    // embed does, and the old names have to disappear.
    void zoneKeysFollowTheOffset()
    {
        EditorOnScreen screen;
        screen.show(u"[{\"insert\":\"ab\\n\"},"_s + cardLinkOp("t", "https://a.test", "") +
                    u",{\"insert\":\"\\n\"}]"_s);
        QTRY_VERIFY(screen.settled());
        for (const QString& part :
             {u"before_zone_"_s, u"before_gesture_"_s, u"after_zone_"_s, u"after_gesture_"_s}) {
            QVERIFY2(screen.find(u"card_link_embed_"_s + part + u"3"_s), qPrintable(part));
        }
        // Three characters typed between "a" and "b" push the embed from 3 to 6.
        screen.controller.setSelection(ComposerSelection::collapsed(1));
        QTest::keyClicks(screen.editor->textEdit(), u"xyz"_s);
        QTRY_VERIFY(screen.find(u"card_link_embed_before_zone_6"_s));
        QVERIFY(screen.find(u"card_link_embed_after_gesture_6"_s));
        QVERIFY(!screen.find(u"card_link_embed_before_zone_3"_s));
    }

    // Text made up of spaces and newlines still counts as empty for the placeholder; one visible
    // character hides it.
    void placeholderWhileEmptyAndAtLeastTheMinimumHeight()
    {
        EditorOnScreen screen;
        screen.show(u"[{\"insert\":\"\\n\"}]"_s);
        QVERIFY(QTest::qWaitForWindowExposed(screen.area.get()));
        ComposerTextEdit* edit = screen.editor->textEdit();
        QVERIFY(edit->isShowingPlaceholder());
        QCOMPARE(edit->placeholder(), u"开始输入主贴正文"_s);
        QVERIFY(screen.editor->height() >= 260);
        screen.controller.replace(0, 0, u" \n  "_s);
        QVERIFY(edit->isShowingPlaceholder());
        screen.controller.replace(0, 0, u"字"_s);
        QVERIFY(!edit->isShowingPlaceholder());

        // The editor grows with its content.
        const int before = screen.editor->height();
        QString lines;
        for (int i = 0; i < 40; ++i) {
            lines += u"第 %1 行\n"_s.arg(i);
        }
        screen.controller.replace(0, 0, lines);
        // Forty more lines must add over 200 px. The check retries because the new height may come
        // with a later layout pass.
        QTRY_VERIFY(screen.editor->height() > before + 200);
    }

    void unclaimedKindsShowAsUnsupportedAndKeepTheirValue()
    {
        EditorOnScreen screen;
        std::vector<qsizetype> removed;
        screen.callbacks.onRemoveEmbed = [&](qsizetype offset) { removed.push_back(offset); };
        // Three ways to end up unsupported: a kind with no card, a poll whose limit is not a
        // number, and a card link whose value is not a record. They stand at 0, 2 and 4, each
        // followed by its newline.
        const QString delta = u"[{\"insert\":{\"formula\":{\"tex\":[1,{\"a\":null}]}}},"
                              "{\"insert\":\"\\n\"},"
                              "{\"insert\":{\"pelorand-vote-placeholder\":"
                              "\"{\\\"userOptionLimit\\\":\\\"x\\\"}\"}},"
                              "{\"insert\":\"\\n\"},"
                              "{\"insert\":{\"pelorand-card-link\":\"not a record\"}},"
                              "{\"insert\":\"\\n\"}]"_s;
        screen.show(delta);
        QTRY_VERIFY(screen.settled());
        const QString before = screen.controller.delta().toJsonString();
        // The nested array and the null inside the formula must come through loading unchanged;
        // the editor may not drop or rewrite a value it cannot show.
        QCOMPARE(before, deltaOf(delta).canonical().toJsonString());
        for (const QString& kind :
             {u"formula"_s, u"pelorand-vote-placeholder"_s, u"pelorand-card-link"_s}) {
            QVERIFY2(screen.find(u"composer-unsupported-embed-"_s + kind), qPrintable(kind));
        }
        // No tap zones: the unsupported block stands between plain space.
        QVERIFY(!screen.find(u"vote_embed_before_zone_2"_s));
        auto* card = screen.find(u"composer-unsupported-embed-pelorand-vote-placeholder"_s);
        auto* remove = card->findChild<QToolButton*>(u"composer-unsupported-remove-button"_s);
        QVERIFY(remove);
        remove->click();
        // The card reports its offset and leaves the removal to the callback. This callback just
        // records it, so the document still equals what it was before the click.
        QCOMPARE(removed, std::vector<qsizetype>{2});
        QCOMPARE(screen.controller.delta().toJsonString(), before);
    }

    void aPollBlockShowsItsCardAndRemovesItself()
    {
        EditorOnScreen screen;
        std::vector<qsizetype> removed;
        screen.callbacks.onRemoveEmbed = [&](qsizetype offset) { removed.push_back(offset); };
        screen.show(u"[{\"insert\":\"ab\\n\"},{\"insert\":{\"pelorand-vote-placeholder\":"
                    "\"{\\\"title\\\":\\\"午饭\\\",\\\"options\\\":[{\\\"text\\\":\\\"面\\\"},"
                    "{\\\"text\\\":\\\"饭\\\"}]}\"}},{\"insert\":\"\\n\"}]"_s);
        QTRY_VERIFY(screen.settled());
        auto* card = screen.find(u"composer-vote-embed"_s);
        QVERIFY(card);
        QVERIFY(!screen.find(u"composer-unsupported-embed-pelorand-vote-placeholder"_s));
        card->findChild<QToolButton*>(u"composer-vote-remove-button"_s)->click();
        // "ab\n" fills 0 to 2, so the poll reports 3.
        QCOMPARE(removed, std::vector<qsizetype>{3});
    }

    void diceAndImageCardsReportWithTheirOffsets()
    {
        EditorOnScreen screen;
        std::vector<std::pair<qsizetype, PelorandDiceEmbedData>> dice;
        std::vector<std::pair<qsizetype, PelorandImagePlaceholderEmbedData>> images;
        std::vector<qsizetype> removed;
        screen.callbacks.onUpdateDiceEmbed = [&](qsizetype offset,
                                                 const PelorandDiceEmbedData& data) {
            dice.emplace_back(offset, data);
        };
        screen.callbacks.onUpdateImagePlaceholderEmbed =
            [&](qsizetype offset, const PelorandImagePlaceholderEmbedData& data) {
                images.emplace_back(offset, data);
            };
        screen.callbacks.onRemoveEmbed = [&](qsizetype offset) { removed.push_back(offset); };
        PelorandImagePlaceholderEmbedData image;
        image.attachmentId = u"image-1"_s;
        image.label = u"a.png"_s;
        // The same bracket stripping as in cardLinkOp(), for any embed key whose value is a JSON
        // record held as text.
        const auto op = [](QLatin1StringView key, const QString& value) {
            return QuillDelta({QuillOp::embed(QString(key), json::toStd(value))})
                .toJsonString()
                .mid(1)
                .chopped(1);
        };
        // The dice stand at 3 and the image at 5, with a newline after each.
        screen.show(u"[{\"insert\":\"ab\\n\"},"_s +
                    op(quill_embed_keys::kDice, PelorandDiceEmbedData(2, 6).toJsonString()) +
                    u",{\"insert\":\"\\n\"},"_s +
                    op(quill_embed_keys::kImagePlaceholder, image.toJsonString()) +
                    u",{\"insert\":\"\\n\"}]"_s);
        QTRY_VERIFY(screen.settled());
        QVERIFY(screen.find(u"composer-dice-embed"_s));
        QVERIFY(screen.find(u"composer-image-embed"_s));
        QVERIFY(screen.find(u"dice_embed_before_zone_3"_s));
        QVERIFY(screen.find(u"image_embed_after_gesture_5"_s));

        // Text typed above moves both blocks; the cards report where they are now.
        screen.controller.setSelection(ComposerSelection::collapsed(0));
        QTest::keyClicks(screen.editor->textEdit(), u"x"_s);
        QTRY_VERIFY(screen.find(u"image_embed_after_gesture_6"_s));
        auto* preset = screen.find<QPushButton>(u"composer-dice-preset-3d100"_s);
        QVERIFY(preset);
        preset->click();
        QCOMPARE(dice.size(), std::size_t(1));
        // The one typed character moved the dice from 3 to 4. The 3d100 preset replaces the 2d6
        // the card was loaded with.
        QCOMPARE(dice[0].first, qsizetype(4));
        QCOMPARE(dice[0].second.count(), 3);
        QCOMPARE(dice[0].second.faces(), 100);

        screen.find<QToolButton>(u"composer-image-edit-button"_s)->click();
        ImageCaptionDialog* dialog = nullptr;
        // The dialog is searched for again on each retry, because it may not exist yet just after
        // the click.
        QTRY_VERIFY((dialog = screen.area->findChild<ImageCaptionDialog*>()) &&
                    dialog->isVisible());
        dialog->field()->setPlainText(u" 说明 "_s);
        dialog->findChild<QPushButton*>(u"composer-image-caption-save-button"_s)->click();
        QTRY_COMPARE(images.size(), std::size_t(1));
        QCOMPARE(images[0].first, qsizetype(6));
        // The caption arrives with its outer spaces intact, and the attachment id is carried over
        // from the loaded record.
        QVERIFY(images[0].second.caption == u" 说明 "_s);
        QCOMPARE(images[0].second.attachmentId, u"image-1"_s);

        screen.find<QToolButton>(u"composer-image-remove-button"_s)->click();
        screen.find<QToolButton>(u"composer-dice-remove-button"_s)->click();
        // The image is removed first and still the dice report 4. The callback leaves the document
        // alone, so neither removal shifts the other card.
        QCOMPARE(removed, (std::vector<qsizetype>{6, 4}));
    }

    void cardLinkEditGoesThroughTheDialog_data()
    {
        // The dialog has no say over the link target, so each row pairs a stored target with the
        // one to be written back: blank turns into "_blank", anything else is trimmed.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("written");
        QTest::newRow("blank target") << u" "_s << u"_blank"_s;
        QTest::newRow("target kept trimmed") << u" _self "_s << u"_self"_s;
    }
    void cardLinkEditGoesThroughTheDialog()
    {
        QFETCH(QString, target);
        QFETCH(QString, written);
        EditorOnScreen screen;
        std::vector<std::pair<qsizetype, PelorandCardLinkEmbedData>> updates;
        screen.callbacks.onUpdateCardLinkEmbed = [&](qsizetype offset,
                                                     const PelorandCardLinkEmbedData& data) {
            updates.emplace_back(offset, data);
        };
        screen.show(u"[{\"insert\":\"a\\n\"},"_s +
                    cardLinkOp(" ", " https://old.test ", target.toUtf8().constData()) +
                    u",{\"insert\":\"\\n\"}]"_s);
        QTRY_VERIFY(screen.settled());
        QString askedHref;
        QString askedText;
        ComposerLinkEditorOptions askedOptions;
        // Answers in place of the modal dialog and keeps what it was asked, so that both the
        // values going in and the result coming out can be checked.
        ComposerLinkEditorDialog::setAnswerHook([&](const QString& href, const QString& text,
                                                    ComposerLinkNodeType,
                                                    const ComposerLinkEditorOptions& options) {
            askedHref = href;
            askedText = text;
            askedOptions = options;
            return std::optional(ComposerLinkEditorResult{u"新标题"_s, u"https://new.test"_s,
                                                          ComposerLinkNodeType::cardLink});
        });
        screen.find<QToolButton>(u"composer-card-link-edit-button"_s)->click();
        QTRY_COMPARE(updates.size(), std::size_t(1));
        QCOMPARE(askedHref, u"https://old.test"_s);
        // The stored title is a single space, so the dialog offers the trimmed address as the
        // text.
        QCOMPARE(askedText, u"https://old.test"_s);
        QCOMPARE(askedOptions.title, u"编辑卡片链接"_s);
        QCOMPARE(askedOptions.allowedTypes, QList{ComposerLinkNodeType::cardLink});
        // "a\n" fills 0 and 1, which puts the card at 2.
        QCOMPARE(updates[0].first, qsizetype(2));
        QCOMPARE(updates[0].second,
                 (PelorandCardLinkEmbedData{u"新标题"_s, u"https://new.test"_s, written}));

        // A cancelled dialog changes nothing.
        ComposerLinkEditorDialog::setAnswerHook([](const QString&, const QString&,
                                                   ComposerLinkNodeType,
                                                   const ComposerLinkEditorOptions&) {
            return std::optional<ComposerLinkEditorResult>();
        });
        screen.find<QToolButton>(u"composer-card-link-edit-button"_s)->click();
        // One turn of the event loop gives a late update the chance to arrive; without it the
        // unchanged count would prove little.
        QTest::qWait(0);
        QCOMPARE(updates.size(), std::size_t(1));
    }

    void cardsActOnTheEmbedTheyBelongTo()
    {
        EditorOnScreen screen;
        std::vector<qsizetype> removed;
        screen.callbacks.onRemoveEmbed = [&](qsizetype offset) { removed.push_back(offset); };
        // The screen writes the new record into the document, as the composer controller does.
        screen.callbacks.onUpdateCardLinkEmbed = [&](qsizetype offset,
                                                     const PelorandCardLinkEmbedData& data) {
            // Replaces one position, since an embed is one character long whatever its record
            // holds.
            screen.controller.replace(
                offset, 1,
                QuillDelta(
                    {QuillOp::embed(u"pelorand-card-link"_s, json::toStd(data.toJsonString()))}));
        };
        screen.show(u"[{\"insert\":\"ab\\n\"},"_s + cardLinkOp("t", "https://a.test", "_blank") +
                    u",{\"insert\":\"\\ncd\\n\"}]"_s);
        QTRY_VERIFY(screen.settled());
        // QPointer turns null when the button is destroyed. The test uses that to see that the old
        // card has gone.
        QPointer<QToolButton> edit = screen.find<QToolButton>(u"composer-card-link-edit-button"_s);
        QPointer<QToolButton> remove =
            screen.find<QToolButton>(u"composer-card-link-remove-button"_s);
        ComposerLinkEditorDialog::setAnswerHook([](const QString&, const QString&,
                                                   ComposerLinkNodeType,
                                                   const ComposerLinkEditorOptions&) {
            return std::optional(ComposerLinkEditorResult{u"新"_s, u"https://n.test"_s,
                                                          ComposerLinkNodeType::cardLink});
        });

        // Text typed above the card moves its embed from 3 to 6.
        screen.controller.replace(0, 0, u"xyz"_s);
        // The click follows the edit with no turn of the event loop between them, so the card has
        // to work out the offset 6 when it acts and cannot rely on the 3 it was built with.
        edit->click();
        const QString expected = u"[{\"insert\":\"xyzab\\n\"},"_s +
                                 cardLinkOp("新", "https://n.test", "_blank") +
                                 u",{\"insert\":\"\\ncd\\n\"}]"_s;
        QTRY_COMPARE(screen.controller.delta().toJsonString(),
                     deltaOf(expected).canonical().toJsonString());
        // The new record is a new embed with a card of its own.
        QTRY_VERIFY(!edit);
        QTRY_VERIFY(screen.settled());
        // The old buttons went with the old card, so both are looked up again on the new one.
        edit = screen.find<QToolButton>(u"composer-card-link-edit-button"_s);
        remove = screen.find<QToolButton>(u"composer-card-link-remove-button"_s);
        QVERIFY(edit && remove);
        remove->click();
        QCOMPARE(removed, std::vector<qsizetype>{6});

        // Once the embed is gone its card's actions change nothing, even before the card goes.
        removed.clear();
        QVERIFY(edit && remove);
        screen.controller.replace(6, 1, u"Q"_s);
        const QString after = screen.controller.delta().toJsonString();
        // Nothing has run the event loop since "Q" took the embed's place, so the old buttons
        // still exist and can be clicked. The hook would still give an answer, so the unchanged
        // delta shows that the edit was dropped and not just cancelled.
        edit->click();
        remove->click();
        QTest::qWait(0);
        QVERIFY(removed.empty());
        QCOMPARE(screen.controller.delta().toJsonString(), after);
        QTRY_VERIFY(!screen.find(u"composer-card-link-embed"_s));
    }

    void aSelectedEmbedIsDrawnSelected()
    {
        EditorOnScreen screen;
        screen.show(u"[{\"insert\":\"ab\\n\"},{\"insert\":{\"divider\":\"hr\"}},"
                    "{\"insert\":\"\\ncd\\n\"}]"_s);
        QTRY_VERIFY(screen.settled());
        BlockEmbedFrame* frame = screen.host()->viewAt(3);
        QVERIFY(frame);
        // A picture of the unselected card, taken first, so that the test can tell a real change
        // in drawing from a flag that was merely set.
        const QImage plain = frame->grab().toImage();
        // Positions 1 to 6 take in the embed at 3. The later range 5 to 7 covers just "cd" and
        // must leave the card unselected.
        screen.controller.setSelection({1, 6});
        QTRY_VERIFY(frame->isSelected());
        QVERIFY(frame->grab().toImage() != plain);
        screen.controller.setSelection(ComposerSelection::collapsed(1));
        QTRY_VERIFY(!frame->isSelected());
        screen.controller.setSelection({5, 7});
        QTest::qWait(0);
        QVERIFY(!frame->isSelected());
    }

    void readOnlyHasNoZonesAndNoActions()
    {
        EditorOnScreen screen;
        // Both callbacks are set and the edit button is seen to exist before the switch, so its
        // absence afterwards comes from read-only mode.
        screen.callbacks.onRemoveEmbed = [](qsizetype) {};
        screen.callbacks.onUpdateCardLinkEmbed = [](qsizetype, const PelorandCardLinkEmbedData&) {};
        screen.show(u"[{\"insert\":\"ab\\n\"},"_s + cardLinkOp("t", "https://a.test", "") +
                    u",{\"insert\":\"\\n\"},{\"insert\":{\"x-kind\":1}},{\"insert\":\"\\n\"}]"_s);
        QTRY_VERIFY(screen.settled());
        QVERIFY(screen.find(u"composer-card-link-edit-button"_s));
        screen.editor->textEdit()->setComposerReadOnly(true);
        // The three conditions are retried together: the card must be back without its zones, and
        // checking too early could find the old card or none.
        QTRY_VERIFY(screen.settled() && screen.find(u"composer-card-link-embed"_s) &&
                    !screen.find(u"card_link_embed_before_zone_3"_s));
        QVERIFY(!screen.find(u"composer-card-link-edit-button"_s));
        QVERIFY(!screen.find(u"composer-card-link-remove-button"_s));
        QVERIFY(!screen.find(u"composer-unsupported-remove-button"_s));
    }

    // Cards follow their characters when what is above them changes, and stay put when an
    // edit is below them.
    void cardsFollowEditsAboveThemOnly()
    {
        EditorOnScreen screen;
        QString delta = u"["_s;
        for (int i = 0; i < 3; ++i) {
            delta += u"{\"insert\":\"line %1\\n\"},{\"insert\":{\"divider\":\"hr\"}},"
                     "{\"insert\":\"\\n\"},"_s.arg(i);
        }
        delta += u"{\"insert\":\"end\\n\"}]"_s;
        screen.show(delta);
        QTRY_VERIFY(screen.settled());
        // Gives the y of each card in document order, with -1 for one that is missing or hidden,
        // so that lists taken at different moments can be compared index by index.
        const auto topsNow = [&screen] {
            QList<int> result;
            for (const ComposerEmbed& embed : screen.controller.embeds()) {
                BlockEmbedFrame* view = screen.host()->viewAt(embed.offset);
                result.append(view && view->isVisible() ? view->y() : -1);
            }
            return result;
        };
        const QList<int> before = topsNow();
        QCOMPARE(before.size(), 3);
        QVERIFY(!before.contains(-1));

        // Typing on the last line moves nothing.
        screen.controller.setSelection(
            ComposerSelection::collapsed(screen.controller.length() - 1));
        QTest::keyClicks(screen.editor->textEdit(), u"xyz"_s);
        QTRY_VERIFY(screen.settled());
        QCOMPARE(topsNow(), before);

        // A line added between the first and the second card moves the two below it.
        screen.controller.setSelection(
            ComposerSelection::collapsed(screen.controller.embeds()[1].offset - 1));
        QTest::keyClick(screen.editor->textEdit(), Qt::Key_Return);
        QTRY_VERIFY(screen.settled());
        QTRY_VERIFY(topsNow()[1] > before[1]);
        const QList<int> after = topsNow();
        QCOMPARE(after[0], before[0]);
        // Both lower cards move by the same distance, the height of the one new line, while the
        // first stays put.
        QCOMPARE(after[2] - before[2], after[1] - before[1]);

        // And removing it brings them back.
        QTest::keyClick(screen.editor->textEdit(), Qt::Key_Backspace);
        QTRY_COMPARE(topsNow(), before);
    }

    // A document of thousands of embeds opens with the cards near the screen built, in short
    // turns; a card far below is built when the page scrolls to it, and stands on its
    // character.
    void thousandsOfEmbedsOpenWithoutALongStall()
    {
        // The UI thread's own CPU time of the longest turn until the cards near the screen
        // stand: other processes on a busy machine do not count.
        const auto longestTurnUntilSettled = [](EditorOnScreen& screen) {
            // Runs the event loop turn by turn and keeps the longest one. The 200-second limit
            // ends the loop if the cards never settle; the caller then fails on its own settled()
            // check.
            QElapsedTimer clock;
            clock.start();
            qint64 longest = 0;
            while (!screen.settled() && clock.elapsed() < 200'000) {
                const double before = threadCpuMs();
                QCoreApplication::processEvents();
                longest = std::max(longest, qint64(threadCpuMs() - before));
            }
            return longest;
        };
        // The same for a post of a few embeds: contention lengthens CPU time too, both alike.
        qint64 baseline = 0;
        {
            // The inner scope destroys the small editor before the large one is built, so its
            // widgets and events take no part in the second measurement.
            EditorOnScreen small;
            small.show(linesWithDividers(20));
            baseline = longestTurnUntilSettled(small);
            QVERIFY(small.settled());
        }

        EditorOnScreen screen;
        QElapsedTimer clock;
        clock.start();
        screen.show(linesWithDividers(2000));
        // Time spent inside show() is printed but has no limit of its own; the limit below applies
        // to the event loop turns that follow.
        const qint64 opening = clock.elapsed();
        const qint64 longest = longestTurnUntilSettled(screen);
        QVERIFY(screen.settled());
        const qsizetype built = screen.host()->views().size();
        qInfo() << "opening" << opening << "ms, longest turn" << longest << "ms (" << baseline
                << "ms with 20 embeds)," << built << "cards built after" << clock.elapsed() << "ms";
        // The cards on screen and a screen around them; the 600 px area shows a few.
        QVERIFY2(built >= 3 && built < 100, qPrintable(QString::number(built)));
        QVERIFY(screen.host()->viewAt(screen.controller.embeds().front().offset));
        // No turn much longer than those of a short post (quiet: about 40 ms against 27 ms;
        // building every card in one turn takes seconds).
        QVERIFY2(longest < 3 * baseline + 100,
                 qPrintable(u"%1 ms, %2 ms with 20 embeds"_s.arg(longest).arg(baseline)));

        // The last card is far below: built once the page, grown with the editor, scrolls down
        // to it.
        const qsizetype last = screen.controller.length() - 2;
        // First shows that the last card does not exist yet; otherwise finding it after the scroll
        // would say nothing about building on demand.
        QVERIFY(!screen.host()->viewAt(last));
        QScrollBar* bar = screen.area->verticalScrollBar();
        const auto scrolledToLast = [&] {
            // Cards built on the way change the page's height: the end moves.
            bar->setValue(bar->maximum());
            // Called again on each retry, so the bar is pushed to the new maximum until the height
            // stops changing and the card exists.
            return screen.settled() && screen.host()->viewAt(last);
        };
        QTRY_VERIFY(scrolledToLast());
        BlockEmbedFrame* view = screen.host()->viewAt(last);
        QVERIFY(view->isVisible());
        QVERIFY(!view->visibleRegion().isEmpty());
        QCOMPARE(view->geometry().topLeft(), objectTopLeft(*screen.editor->textEdit(), last));
        // The cards in between are not all built.
        QVERIFY(screen.host()->views().size() < 200);
    }

    // Scrolling up through a long document builds the cards just above the screen, and they
    // are not as tall as the space kept for them: the line the reader looks at stays where it
    // is, at every turn, while they are built.
    // The page's scroll area follows the caret after every key, paste, insertion, undo and
    // redo, also in a post far taller than the window; the page was scrolled back to the top
    // before each.
    void theViewFollowsTheCaret_data()
    {
        QTest::addColumn<EditorAction>("action");
        // Captures by value, because the action is kept in the data table and runs long after this
        // lambda's arguments are gone.
        const auto key = [](Qt::Key pressed, Qt::KeyboardModifiers modifiers = {}) {
            return EditorAction([=](EditorOnScreen& screen) {
                QTest::keyClick(screen.editor->textEdit(), pressed, modifiers);
            });
        };
        // The caret is already at the end when an action starts, so this row first takes it to the
        // beginning; the key then has a real distance to cover.
        QTest::newRow("Ctrl+End") << EditorAction([](EditorOnScreen& screen) {
            screen.controller.setSelection(ComposerSelection::collapsed(0));
            QTRY_VERIFY(screen.caretShown());
            QTest::keyClick(screen.editor->textEdit(), Qt::Key_End, Qt::ControlModifier);
        });
        QTest::newRow("a key at the end") << key(Qt::Key_X);
        QTest::newRow("Enter at the end") << key(Qt::Key_Return);
        QTest::newRow("Backspace at the end") << key(Qt::Key_Backspace);
        QTest::newRow("paste") << EditorAction([](EditorOnScreen& screen) {
            QMimeData pasted;
            pasted.setText(u"粘贴的一行\n又一行"_s);
            screen.controller.paste(pasted);
        });
        QTest::newRow("a divider") << EditorAction([](EditorOnScreen& screen) {
            composer_block_embed_insertion::insertBlockEmbedWithLineBreaks(
                screen.controller, QuillOp::embed(u"divider"_s, "hr"));
        });
        QTest::newRow("undo") << key(Qt::Key_Z, Qt::ControlModifier);
        QTest::newRow("undo from the toolbar")
            << EditorAction([](EditorOnScreen& screen) { screen.controller.undo(); });
        // Undo scrolls the page down by itself. The page is sent back to the top afterwards, so
        // that what the final check sees is the work of redo.
        QTest::newRow("redo") << EditorAction([](EditorOnScreen& screen) {
            screen.controller.undo();
            QTRY_VERIFY(screen.caretShown());
            screen.area->verticalScrollBar()->setValue(0);
            screen.controller.redo();
        });
    }

    void theViewFollowsTheCaret()
    {
        QFETCH(EditorAction, action);
        EditorOnScreen screen;
        QString text;
        for (int line = 0; line < 150; ++line) {
            text += u"第 %1 行：长帖里的一行字，写到这里为止。"_s.arg(line);
            text += u"\n"_s;
        }
        screen.show(QuillDelta({QuillOp::text(text)}).toJsonString(), 600);
        // A window 400 px high over 150 lines leaves the end of the post far outside the view.
        screen.area->resize(600, 400);
        screen.area->activateWindow();
        // A widget reports focus only while its window is active, so activation is awaited before
        // the focus check.
        QVERIFY(QTest::qWaitForWindowActive(screen.area.get()));
        ComposerTextEdit* edit = screen.editor->textEdit();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // The end of the post, typed into, so that undo has a step there.
        screen.controller.setSelection(
            ComposerSelection::collapsed(screen.controller.length() - 1));
        QTest::keyClicks(edit, u"end"_s);
        QScrollBar* bar = screen.area->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 2000);
        QTRY_VERIFY(screen.caretShown());
        bar->setValue(0);
        QCoreApplication::processEvents();
        // Confirms that the caret is out of view before the action; otherwise the check after it
        // could pass with no scrolling at all.
        QVERIFY(!screen.caretShown());

        action(screen);
        QTRY_VERIFY(screen.caretShown());
        QVERIFY(bar->value() > 0);
    }

    // Walks up through a long post in steps of 300 px and checks after every event loop turn that
    // the line at the top has moved by at most one pixel, while cards above it replace the space
    // reserved for them.
    void cardsBuiltAboveTheScreenKeepTheTopLineStill()
    {
        EditorOnScreen screen;
        screen.show(linesWithDividers(400));
        QTRY_VERIFY(screen.settled());
        QScrollBar* bar = screen.area->verticalScrollBar();
        // The page grows with the editor once its layout has run.
        QTRY_VERIFY(bar->maximum() > 20'000);
        // Half of more than 20,000 is over 10,000 px, and twelve steps of 300 use up 3,600, so the
        // walk never reaches the top, where the bar would stop moving.
        bar->setValue(bar->maximum() / 2);
        QTRY_VERIFY(screen.settled());
        // Delivers the waiting layout requests now, so that a height change left over from the
        // jump is not counted against the first step.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const qsizetype builtInTheMiddle = screen.host()->views().size();

        for (int step = 0; step < 12; ++step) {
            bar->setValue(bar->value() - 300);
            // Taken right after the scroll and before any event runs, so it records the place the
            // reader expects the line to keep.
            const TopLine line = topLine(screen);
            QVERIFY(line.block.isValid());
            QElapsedTimer clock;
            clock.start();
            // Lines stand on fractions of a pixel: the top may round one pixel either way.
            const auto stayed = [&] {
                // An empty string means the line stayed. Returning text leaves the QVERIFY2 calls
                // in the test body, where a failure ends the test and names the step and both
                // positions.
                const int now = topInArea(screen, line.block);
                return qAbs(now - line.top) <= 1
                           ? QString()
                           : u"step %1: from %2 to %3"_s.arg(step).arg(line.top).arg(now);
            };
            // The body runs at least once, so a turn is checked even if the screen already counts
            // as settled right after the scroll.
            do {
                QCoreApplication::processEvents();
                QVERIFY2(stayed().isEmpty(), qPrintable(stayed()));
            } while (!screen.settled() && clock.elapsed() < kTryHangGuardMs);
            QVERIFY(screen.settled());
            // The page takes the editor's new height: the line still stands where it stood.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            QVERIFY2(stayed().isEmpty(), qPrintable(stayed()));
        }
        // The way up built cards above the screen.
        QVERIFY(screen.host()->views().size() > builtInTheMiddle);
    }
};

// Supplies main() with the application object that widgets need. The moc file included after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestQuillComposerEditor)
#include "test_quill_composer_editor.moc"
