/*
 * Drives the composer's controller through edits and checks the document, the caret and the undo
 * history they leave. The large tables load a document with a selection, run one stored edit on it
 * and compare the outcome. Offsets count UTF-16 units, with one for an embed and one for a line
 * break. The recurring rules are that a block embed keeps a line of its own, that a line's
 * attributes belong to the break ending it, and that one user action is one undo step.
 */
#include "support/composer_document_checks.h"
#include "viewModels/composer/composer_block_embed_insertion.h"
#include "viewModels/composer/composer_document_controller.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <functional>
#include <set>

using namespace Qt::StringLiterals;

using DocumentEdit = std::function<void(ComposerDocumentController&)>;
// Both types are used as table columns and pass through QVariant, which needs them registered.
Q_DECLARE_METATYPE(DocumentEdit)
Q_DECLARE_METATYPE(ComposerSelection)

namespace {

using composerTestText::compact;
using composerTestText::deltaOf;
using composerTestText::j;

// A collapsed selection. Rows where the caret goes back over an embed to the end of the line above
// name the upstream affinity; the others rely on the default.
ComposerSelection caret(qsizetype offset,
                        ComposerTextAffinity affinity = ComposerTextAffinity::downstream)
{
    return ComposerSelection::collapsed(offset, affinity);
}

QuillDelta divider()
{
    return QuillDelta({QuillOp::embed(u"divider"_s, "hr")});
}

// Offsets: "a" 0, break 1, divider 2, break 3, "b" 4, last break 5. The end of the first line is 1
// and the start of the last line is 4; 2 and 3 are the two sides of the divider.
const char* const kAroundDivider =
    R"([{"insert":"a\n"},{"insert":{"divider":"hr"}},{"insert":"\nb\n"}])";

} // namespace

class TestComposerDocumentEditing final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void edit_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<ComposerSelection>("selection");
        QTest::addColumn<DocumentEdit>("edit");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<ComposerSelection>("expectedSelection");
        // The helpers capture by value, because the edits run only after this function has
        // returned and its locals are gone.
        const auto replaceText = [](qsizetype index, qsizetype length, const QString& text) {
            return DocumentEdit(
                [=](ComposerDocumentController& c) { c.replace(index, length, text); });
        };
        // A null value takes the attribute off instead of setting it.
        const auto format = [](qsizetype index, qsizetype length, const QString& name, Json value) {
            return DocumentEdit(
                [=](ComposerDocumentController& c) { c.format(index, length, name, value); });
        };
        // Wraps a controller method without arguments, given as a pointer to member, so that a row
        // can name a key press.
        const auto key = [](void (ComposerDocumentController::*press)()) {
            return DocumentEdit([=](ComposerDocumentController& c) { (c.*press)(); });
        };
        const auto move = [](ComposerCaretMove direction, bool extend = false) {
            return DocumentEdit(
                [=](ComposerDocumentController& c) { c.moveCaret(direction, extend); });
        };
        const auto back = key(&ComposerDocumentController::handleBackspace);
        const auto del = key(&ComposerDocumentController::handleDelete);

        // The caret follows the edit and not its old place: index 1 plus two inserted characters
        // is 3, although it started at 0.
        QTest::newRow("replace inside a line")
            << j(R"([{"insert":"abc\n"}])") << caret(0) << replaceText(1, 1, u"XY"_s)
            << j(R"([{"insert":"aXYc\n"}])") << caret(3);
        // A selection passed to replace() is used in place of the default caret behind the new
        // text, which would be 2.
        QTest::newRow("replace given a selection after")
            << j(R"([{"insert":"abc\n"}])") << caret(0)
            << DocumentEdit([](ComposerDocumentController& c) {
                   c.replace(0, 3, u"xy"_s, ComposerSelection{0, 2});
               })
            << j(R"([{"insert":"xy\n"}])") << ComposerSelection{0, 2};
        QTest::newRow("typed text takes the marks before it")
            << j(R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"\n"}])") << caret(2)
            << replaceText(2, 0, u"c"_s)
            << j(R"([{"insert":"abc","attributes":{"bold":true}},{"insert":"\n"}])") << caret(3);
        // New text takes over the marks of the character before it, except the link: italic goes
        // on to "c" and the link ends at "b".
        QTest::newRow("text typed after a link is no part of it")
            << j(R"([{"insert":"ab","attributes":{"link":"mailto:a@vizu.test","italic":true}},{"insert":"\n"}])")
            << caret(2) << replaceText(2, 0, u"c"_s)
            << j(R"([{"insert":"ab","attributes":{"link":"mailto:a@vizu.test","italic":true}},{"insert":"c","attributes":{"italic":true}},{"insert":"\n"}])")
            << caret(3);
        QTest::newRow("text typed after an embed takes none of its formats")
            << j(R"([{"insert":{"x-inline":1},"attributes":{"bold":true}},{"insert":"\n"}])")
            << caret(1) << replaceText(1, 0, u"x"_s)
            << j(R"([{"insert":{"x-inline":1},"attributes":{"bold":true}},{"insert":"x\n"}])")
            << caret(2);
        QTest::newRow("a line break typed in a list makes another item")
            << j(R"([{"insert":"ab"},{"insert":"\n","attributes":{"list":"ordered"}}])") << caret(1)
            << replaceText(1, 0, u"\n"_s)
            << j(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"ordered"}}])")
            << caret(2);
        QTest::newRow("a typed line break keeps the line's attributes on both lines")
            << j(R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"\n","attributes":{"header":1}}])")
            << caret(1) << replaceText(1, 0, u"\n"_s)
            << j(R"([{"insert":"a","attributes":{"bold":true}},{"insert":"\n","attributes":{"header":1}},{"insert":"b","attributes":{"bold":true}},{"insert":"\n","attributes":{"header":1}}])")
            << caret(2);
        // The break removed at offset 1 is the one that held the header. The break that survives
        // belongs to the list line, so the joined line becomes a list item.
        QTest::newRow("joining lines keeps the last line's attributes")
            << j(R"([{"insert":"a"},{"insert":"\n","attributes":{"header":1}},{"insert":"b"},{"insert":"\n","attributes":{"list":"bullet"}}])")
            << caret(0) << replaceText(1, 1, QString())
            << j(R"([{"insert":"ab"},{"insert":"\n","attributes":{"list":"bullet"}}])") << caret(1);
        // The single embed grows a break on each side, giving "abc" 0-2, break 3 and divider 4.
        // The caret after it is 5, not the 4 that the inserted length alone would suggest.
        QTest::newRow("a block embed inserted inside a line gets its own")
            << j(R"([{"insert":"abcdef\n"}])") << caret(3)
            << DocumentEdit([](ComposerDocumentController& c) { c.replace(3, 0, divider()); })
            << j(R"([{"insert":"abc\n"},{"insert":{"divider":"hr"}},{"insert":"\ndef\n"}])")
            << caret(5);
        QTest::newRow("an embed replaces the selection")
            << j(R"([{"insert":"abcdef\n"}])") << caret(0)
            << DocumentEdit([](ComposerDocumentController& c) {
                   c.replace(0, 6, QuillDelta({QuillOp::embed(u"x-inline"_s, 3)}));
               })
            << j(R"([{"insert":{"x-inline":3}},{"insert":"\n"}])") << caret(1);
        // Text may not share the divider's line, so a break is added behind "x". The caret stays
        // at 1, after the typed character and before that break.
        QTest::newRow("typing before an embed opening the document opens a line")
            << j(R"([{"insert":{"divider":"hr"}},{"insert":"\n"}])") << caret(0)
            << replaceText(0, 0, u"x"_s)
            << j(R"([{"insert":"x\n"},{"insert":{"divider":"hr"}},{"insert":"\n"}])") << caret(1);
        // Here the break goes in front of the typed text: divider 0, break 1, "xy" 2-3, caret 4.
        QTest::newRow("typing after an embed opens a line")
            << j(R"([{"insert":{"divider":"hr"}},{"insert":"\n"}])") << caret(1)
            << replaceText(1, 0, u"xy"_s)
            << j(R"([{"insert":{"divider":"hr"}},{"insert":"\nxy\n"}])") << caret(4);
        // The emoji takes offsets 1 and 2, so the range starts in its middle. The start moves back
        // to 1, the whole emoji is replaced, and no half of a pair is left behind.
        QTest::newRow("offsets inside a pair are clamped")
            << j(R"([{"insert":"a😀b\n"}])") << caret(0) << replaceText(2, 1, u"x"_s)
            << j(R"([{"insert":"axb\n"}])") << caret(2);
        // A caret set between the two halves of the emoji moves back to 1, in front of it.
        QTest::newRow("the selection leaves a pair")
            << j(R"([{"insert":"a😀b\n"}])") << caret(0)
            << DocumentEdit([](ComposerDocumentController& c) {
                   c.setSelection({2, 2});
               })
            << j(R"([{"insert":"a😀b\n"}])") << caret(1);
        // Index 9 is pulled back to 2, before the final line break. That break cannot be replaced,
        // so the length of 4 has nothing left to remove.
        QTest::newRow("offsets beyond the end are clamped")
            << j(R"([{"insert":"ab\n"}])") << caret(0) << replaceText(9, 4, u"c"_s)
            << j(R"([{"insert":"abc\n"}])") << caret(3);

        // The range 1 to 6 takes in "b", a break, the divider, another break and "c". The mark is
        // written to the text alone; neither the breaks nor the embed receive it.
        QTest::newRow("inline format over two lines and an embed")
            << j(R"([{"insert":"ab\n"},{"insert":{"divider":"hr"}},{"insert":"\ncd\n"}])")
            << caret(0) << format(1, 5, u"bold"_s, true)
            << j(R"([{"insert":"a"},{"insert":"b","attributes":{"bold":true}},{"insert":"\n"},{"insert":{"divider":"hr"}},{"insert":"\n"},{"insert":"c","attributes":{"bold":true}},{"insert":"d\n"}])")
            << caret(0);
        QTest::newRow("inline format removed")
            << j(R"([{"insert":"abc","attributes":{"bold":true,"color":"red"}},{"insert":"\n"}])")
            << caret(0) << format(0, 2, u"bold"_s, nullptr)
            << j(R"([{"insert":"ab","attributes":{"color":"red"}},{"insert":"c","attributes":{"bold":true,"color":"red"}},{"insert":"\n"}])")
            << caret(0);
        // The range 1 to 3 holds the break of the first line and the "b" of the second. Touching
        // any part of a line is enough to format it, and the third line is left alone.
        QTest::newRow("line format on every line touched")
            << j(R"([{"insert":"a\nb\nc\n"}])") << caret(0) << format(1, 2, u"header"_s, 2)
            << j(R"([{"insert":"a"},{"insert":"\n","attributes":{"header":2}},{"insert":"b"},{"insert":"\n","attributes":{"header":2}},{"insert":"c\n"}])")
            << caret(0);
        // Both calls have length zero and so act on the line at the offset: 3 is the end of the
        // second line, 0 the start of the first. The first line keeps its list when its indent is
        // removed.
        QTest::newRow("line format on a caret's line, then removed")
            << j(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},{"insert":"b\n"}])")
            << caret(0) << DocumentEdit([](ComposerDocumentController& c) {
                   c.format(3, 0, u"list"_s, "ordered");
                   c.format(0, 0, u"indent"_s, nullptr);
               })
            << j(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"ordered"}}])")
            << caret(0);
        // Setting a mark on a caret changes no text. The controller has to remember it until the
        // next insertion, and "b" after the caret stays plain.
        QTest::newRow("a mark set on a caret applies to what is typed next")
            << j(R"([{"insert":"ab\n"}])") << caret(1)
            << DocumentEdit([](ComposerDocumentController& c) {
                   c.format(1, 0, u"bold"_s, true);
                   c.insertText(u"x"_s);
               })
            << j(R"([{"insert":"a"},{"insert":"x","attributes":{"bold":true}},{"insert":"b\n"}])")
            << caret(2);

        // The keys next to a block embed at offset 2 of "a", divider, "b".
        QTest::newRow("backspace below a block embed removes it")
            << j(kAroundDivider) << caret(4) << back << j(R"([{"insert":"a\nb\n"}])") << caret(2);
        QTest::newRow("delete above a block embed removes it")
            << j(kAroundDivider) << caret(1) << del << j(R"([{"insert":"a\nb\n"}])") << caret(1);
        // Joining would put the divider on the line of "a". The key therefore deletes nothing and
        // only moves the caret to the end of the line above.
        QTest::newRow("backspace on an embed's line does not join it to the line above")
            << j(kAroundDivider) << caret(2) << back << j(kAroundDivider)
            << caret(1, ComposerTextAffinity::upstream);
        QTest::newRow("backspace right after an embed removes it")
            << j(kAroundDivider) << caret(3) << back << j(R"([{"insert":"a\nb\n"}])") << caret(2);
        QTest::newRow("delete right before an embed removes it")
            << j(kAroundDivider) << caret(2) << del << j(R"([{"insert":"a\nb\n"}])") << caret(2);
        // The mirror of the Backspace case: the caret steps down to the start of "b" and the
        // document stays the same.
        QTest::newRow("delete at the end of an embed's line does not join the line below")
            << j(kAroundDivider) << caret(3) << del << j(kAroundDivider) << caret(4);
        // One key press goes from 1 to 4, so the caret does not stop at either side of the divider
        // on the way.
        QTest::newRow("right steps over a block embed")
            << j(kAroundDivider) << caret(1) << move(ComposerCaretMove::right) << j(kAroundDivider)
            << caret(4);
        QTest::newRow("left steps over a block embed")
            << j(kAroundDivider) << caret(4) << move(ComposerCaretMove::left) << j(kAroundDivider)
            << caret(1, ComposerTextAffinity::upstream);
        // The base stays at 4 and the extent goes to 1, so the selected range includes the divider
        // at 2.
        QTest::newRow("a selection extended to the left takes the embed")
            << j(kAroundDivider) << caret(4) << move(ComposerCaretMove::left, true)
            << j(kAroundDivider) << ComposerSelection{4, 1, ComposerTextAffinity::upstream};
        // No line stands above the embed to step to, so the caret stops in front of it at 0.
        // Without this stop, nothing could be typed before an embed that opens the document.
        QTest::newRow("left to an embed opening the document")
            << j(R"([{"insert":{"divider":"hr"}},{"insert":"\nb\n"}])") << caret(2)
            << move(ComposerCaretMove::left)
            << j(R"([{"insert":{"divider":"hr"}},{"insert":"\nb\n"}])") << caret(0);
        QTest::newRow("right from an embed opening the document")
            << j(R"([{"insert":{"divider":"hr"}},{"insert":"\nb\n"}])") << caret(0)
            << move(ComposerCaretMove::right)
            << j(R"([{"insert":{"divider":"hr"}},{"insert":"\nb\n"}])") << caret(2);
        // No line follows, so the caret stops right behind the embed at 3, where typing can open a
        // new line.
        QTest::newRow("right onto an embed closing the document")
            << j(R"([{"insert":"a\n"},{"insert":{"divider":"hr"}},{"insert":"\n"}])") << caret(1)
            << move(ComposerCaretMove::right)
            << j(R"([{"insert":"a\n"},{"insert":{"divider":"hr"}},{"insert":"\n"}])") << caret(3);
        // The embed is the last line, so its line is removed altogether and the caret goes to the
        // end of "a". No empty line is left behind.
        QTest::newRow("backspace on an embed closing the document")
            << j(R"([{"insert":"a\n"},{"insert":{"divider":"hr"}},{"insert":"\n"}])") << caret(3)
            << back << j(R"([{"insert":"a\n"}])") << caret(1);
        QTest::newRow("delete above an embed closing the document")
            << j(R"([{"insert":"a\n"},{"insert":{"divider":"hr"}},{"insert":"\n"}])") << caret(1)
            << del << j(R"([{"insert":"a\n"}])") << caret(1);
        // The thumb and its skin tone are two surrogate pairs, four units at offsets 1 to 4.
        // Backspace at 5 removes them all; removing only the last pair would change the emoji's
        // colour instead.
        QTest::newRow("backspace takes a whole grapheme")
            << j(R"([{"insert":"a👍🏽b👨‍👩‍👧\n"}])") << caret(5) << back
            << j(R"([{"insert":"ab👨‍👩‍👧\n"}])") << caret(1);
        // The family emoji is three people linked by two joiners, eight units that Delete has to
        // take in one go.
        QTest::newRow("delete takes a whole grapheme")
            << j(R"([{"insert":"ab👨‍👩‍👧\n"}])") << caret(2) << del
            << j(R"([{"insert":"ab\n"}])") << caret(2);
        QTest::newRow("arrows move by grapheme")
            << j(R"([{"insert":"a👍🏽b\n"}])") << caret(1) << move(ComposerCaretMove::right)
            << j(R"([{"insert":"a👍🏽b\n"}])") << caret(5);
        // The last move goes back to the start of "big", at offset 6.
        QTest::newRow("word moves") << j(R"([{"insert":"hello big world\n"}])") << caret(0)
                                    << DocumentEdit([](ComposerDocumentController& c) {
                                           c.moveCaret(ComposerCaretMove::wordRight);
                                           c.moveCaret(ComposerCaretMove::wordRight);
                                           c.moveCaret(ComposerCaretMove::wordLeft);
                                       })
                                    << j(R"([{"insert":"hello big world\n"}])") << caret(6);
        // The selection runs backwards, from 4 to 0. The key removes the ordered range between
        // both ends, and its start becomes the caret.
        QTest::newRow("backspace removes the selection")
            << j(kAroundDivider) << ComposerSelection{4, 0} << back << j(R"([{"insert":"b\n"}])")
            << caret(0);
        QTest::newRow("backspace joins text lines")
            << j(R"([{"insert":"a\nb\n"}])") << caret(2) << back << j(R"([{"insert":"ab\n"}])")
            << caret(1);
    }

    // Compares the text and the selection, then asks the shared checker for faults, since a
    // document can give the right delta and still be inconsistent inside.
    void edit()
    {
        QFETCH(QString, initial);
        QFETCH(ComposerSelection, selection);
        QFETCH(DocumentEdit, edit);
        QFETCH(QString, expected);
        QFETCH(ComposerSelection, expectedSelection);
        ComposerDocumentController controller;
        controller.setDelta(deltaOf(initial), selection);
        edit(controller);
        QCOMPARE(controller.delta().toJsonString(), compact(expected));
        QCOMPARE(controller.selection(), expectedSelection);
        QCOMPARE(composerDocumentFault(controller), QString());
    }

    void selectionStyle_data()
    {
        QTest::addColumn<ComposerSelection>("selection");
        QTest::addColumn<QString>("style");
        // The caret stands after "b", so bold and red come from that character and the header from
        // the break of its line.
        QTest::newRow("caret takes the character before and its line")
            << caret(2) << j(R"({"bold":true,"color":"red","header":1})");
        // No character comes before the caret on its line, so no marks are reported, although bold
        // text follows.
        QTest::newRow("caret at a line start has only its line")
            << caret(0) << j(R"({"header":1})");
        // The range 1 to 6 covers "b", "cd" and both of their breaks. Only bold is on both pieces
        // of text. The colour, the italic and the header are each on one part alone and drop out.
        QTest::newRow("a range shares what every run and line has")
            << ComposerSelection{1, 6} << j(R"({"bold":true})");
        // The embed has no italic, and counting it would make the shared style empty.
        QTest::newRow("an embed counts for nothing")
            << ComposerSelection{6, 8} << j(R"({"italic":true})");
        QTest::newRow("no selection") << ComposerSelection{-1, -1} << j("{}");
    }

    void selectionStyle()
    {
        QFETCH(ComposerSelection, selection);
        QFETCH(QString, style);
        ComposerDocumentController controller;
        // Offsets: "ab" 0-1, break 2, "cd" 3-4, break 5, inline embed 6, "e" 7, last break 8.
        controller.setDelta(deltaOf(j(
            R"([{"insert":"ab","attributes":{"bold":true,"color":"red"}},{"insert":"\n","attributes":{"header":1}},{"insert":"cd","attributes":{"bold":true,"italic":true}},{"insert":"\n"},{"insert":{"x-inline":1}},{"insert":"e","attributes":{"italic":true}},{"insert":"\n"}])")));
        controller.setSelection(selection);
        QCOMPARE(json::dumpToString(controller.selectionStyle()), style);
    }

    void linkAt_data()
    {
        QTest::addColumn<ComposerSelection>("selection");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("index");
        // "li" and "nk" differ in bold but have the same target, so they count as one link of four
        // characters that starts at 2.
        QTest::newRow("caret inside a run of two formats") << caret(4) << u"link"_s << qsizetype(2);
        // Both edges count as being on the link, so it can still be edited with the caret just
        // before or just after it.
        QTest::newRow("caret right after the run") << caret(6) << u"link"_s << qsizetype(2);
        QTest::newRow("caret right before the run") << caret(2) << u"link"_s << qsizetype(2);
        QTest::newRow("range starting in the other link")
            << ComposerSelection{7, 9} << u"xy"_s << qsizetype(7);
        // An index of -1 marks the rows where no link may be found.
        QTest::newRow("no link") << caret(1) << QString() << qsizetype(-1);
        QTest::newRow("no link on the next line") << caret(10) << QString() << qsizetype(-1);
    }

    void linkAt()
    {
        QFETCH(ComposerSelection, selection);
        QFETCH(QString, text);
        QFETCH(qsizetype, index);
        ComposerDocumentController controller;
        // Offsets: "ab" 0-1, "link" 2-5, space 6, "xy" 7-8, break 9, "z" 10, last break 11.
        controller.setDelta(deltaOf(j(
            R"([{"insert":"ab"},{"insert":"li","attributes":{"link":"mailto:l@vizu.test"}},{"insert":"nk","attributes":{"link":"mailto:l@vizu.test","bold":true}},{"insert":" "},{"insert":"xy","attributes":{"link":"mailto:x@vizu.test"}},{"insert":"\nz\n"}])")));
        const auto run = controller.linkAt(selection);
        QCOMPARE(run.has_value(), index >= 0);
        if (run) {
            QCOMPARE(run->text, text);
            QCOMPARE(run->index, index);
            QCOMPARE(run->length, text.size());
            QCOMPARE(run->href,
                     text == u"link" ? u"mailto:l@vizu.test"_s : u"mailto:x@vizu.test"_s);
        }
    }

    // Undoing an embed's removal brings back the same character: value and instance id.
    void undoRestoresAnEmbed()
    {
        ComposerDocumentController controller;
        controller.setDelta(
            deltaOf(j(
                R"([{"insert":"a\n"},{"insert":{"pelorand-image-placeholder":"{}"}},{"insert":"\n"},{"insert":{"x-kept":[1,{"a":true}]}},{"insert":"\n"}])")),
            caret(4));
        const QuillDelta before = controller.delta();
        const std::vector<ComposerEmbed> embeds = controller.embeds();
        QCOMPARE(embeds.size(), std::size_t(2));
        // Zero is not a valid instance id, and two embeds may not share one.
        QVERIFY(embeds[0].instanceId != 0 && embeds[0].instanceId != embeds[1].instanceId);
        QVERIFY(embeds[0].isBlock && !embeds[1].isBlock);

        // The caret at 4 is at the start of the line below the image, so this removes the image
        // with its line break.
        controller.handleBackspace();
        QCOMPARE(controller.embeds().size(), std::size_t(1));
        QCOMPARE(controller.embeds()[0].instanceId, embeds[1].instanceId);
        // A second edit on top of the removal, so the undo that restores the embed is not the
        // first one and has to put it back at its old offset.
        controller.replace(0, 2, QString());
        controller.undo();
        controller.undo();
        QCOMPARE(controller.delta().toJsonString(), before.toJsonString());
        const std::vector<ComposerEmbed> restored = controller.embeds();
        QCOMPARE(restored.size(), std::size_t(2));
        for (std::size_t i = 0; i < 2; ++i) {
            QCOMPARE(restored[i].instanceId, embeds[i].instanceId);
            // Values are compared as JSON text, so nested lists and objects are checked as a
            // whole.
            QCOMPARE(json::dumpToString(restored[i].value), json::dumpToString(embeds[i].value));
            QCOMPARE(restored[i].offset, embeds[i].offset);
        }
        // Removing and restoring once more shows that the id outlives repeated undo and redo, and
        // not just the first undo.
        controller.redo();
        QCOMPARE(controller.embeds().size(), std::size_t(1));
        controller.undo();
        QCOMPARE(controller.embedAt(2)->instanceId, embeds[0].instanceId);
        QCOMPARE(composerDocumentFault(controller), QString());
    }

    // A placement made of several edits is one undo step, and every edit notifies.
    void editGroupIsOneStep()
    {
        ComposerDocumentController controller;
        controller.setDelta(deltaOf(j(R"([{"insert":"abcdef\n"}])")), caret(3));
        const QuillDelta before = controller.delta();
        QSignalSpy changed(&controller, &ComposerDocumentController::changed);
        // What happens between begin and end becomes one step in the history. The calls have to
        // come in pairs around the edits.
        controller.beginEditGroup();
        controller.replace(3, 0, u"\n"_s);
        // After the first edit, 4 is the start of the "def" line. The divider and its break push
        // that line to 6, where the caret is placed.
        controller.replace(4, 0,
                           QuillDelta({QuillOp::embed(u"divider"_s, "hr"), QuillOp::text(u"\n"_s)}),
                           caret(6));
        controller.endEditGroup();
        // Grouping joins the undo steps but not the signals, so listeners see the state between
        // the two edits as well.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(
            controller.delta().toJsonString(),
            compact(j(R"([{"insert":"abc\n"},{"insert":{"divider":"hr"}},{"insert":"\ndef\n"}])")));
        // One undo takes back both edits, and the history is then empty, which shows that the
        // group left no extra step.
        controller.undo();
        QCOMPARE(controller.delta().toJsonString(), before.toJsonString());
        QVERIFY(!controller.canUndo());
        QVERIFY(controller.canRedo());
    }

    // Typing groups into words: a word and the spaces after it are one step.
    void typingUndoesByWord()
    {
        ComposerDocumentController controller;
        controller.setDelta(QuillDelta::empty(), caret(0));
        // Characters go in one at a time, as typing does; inserted as one string they would not
        // show where the steps are divided.
        for (const QChar c : u"hello  big world"_s) {
            controller.insertText(QString(c));
        }
        // The line break and the "x" after it are steps of their own, which is why two undos come
        // before the first word disappears.
        controller.insertText(u"\n"_s);
        controller.insertText(u"x"_s);
        const auto undoneTo = [&controller] {
            controller.undo();
            return controller.plainText();
        };
        // The last break in each text is the document's own final one. The first result therefore
        // still has the typed break in front of it.
        QCOMPARE(undoneTo(), u"hello  big world\n\n"_s);
        QCOMPARE(undoneTo(), u"hello  big world\n"_s);
        QCOMPARE(undoneTo(), u"hello  big \n"_s);
        // The two spaces belong to the step of "hello", so they stay when "big " is undone and
        // vanish together with the word.
        QCOMPARE(undoneTo(), u"hello  \n"_s);
        QCOMPARE(undoneTo(), u"\n"_s);
        QVERIFY(!controller.canUndo());

        // A caret moved elsewhere starts a new step.
        controller.redo();
        controller.setSelection(caret(0));
        controller.insertText(u"a"_s);
        // With "a" in front, offset 8 is the end of "ahello" and its two spaces. Only "b" is
        // undone afterwards, because moving the caret closed the earlier step.
        controller.setSelection(caret(8));
        controller.insertText(u"b"_s);
        QCOMPARE(undoneTo(), u"ahello  \n"_s);
    }

    // List lines made by typing join their list; a line taken out of it splits it.
    void typedListLinesShareTheirList()
    {
        ComposerDocumentController controller;
        controller.setDelta(
            deltaOf(j(R"([{"insert":"ab"},{"insert":"\n","attributes":{"list":"ordered"}}])")),
            caret(1));
        // Two breaks at offset 1 turn "ab" into "a", an empty line and "b", each carrying on the
        // list attribute.
        controller.insertText(u"\n"_s);
        controller.insertText(u"\n"_s);
        QTextDocument* document = controller.document();
        QCOMPARE(document->blockCount(), 3);
        const QTextList* list = document->firstBlock().textList();
        QVERIFY(list);
        // The three lines are items of one QTextList. A list for each line would start the
        // numbering again at every break.
        QCOMPARE(list->count(), 3);
        // Offset 2 is the empty middle line. Taking it out of the list leaves "a" and "b" in
        // separate lists.
        controller.format(2, 0, u"list"_s, nullptr);
        QVERIFY(!document->findBlockByNumber(1).textList());
        QVERIFY(document->findBlockByNumber(2).textList() != list);
        // Deleting the middle line's break joins that line to "b", whose break still has the list
        // attribute. The two items are neighbours again and go back into the first list object.
        controller.replace(2, 1, QString());
        QCOMPARE(document->findBlockByNumber(1).textList(), list);
        QCOMPARE(list->count(), 2);
    }

    // A long run of list lines is held as several lists of a bounded size, so that each line
    // added stays cheap; the lines keep their attributes.
    void longListsAreBounded()
    {
        QString text;
        for (int i = 0; i < 250; ++i) {
            text += u"x\n"_s;
        }
        ComposerDocumentController controller;
        controller.setDelta(
            deltaOf(j(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}}])")),
            caret(1));
        // The first "x" joins "a", and each of the 250 breaks opens one more line, which makes 251
        // with the last one empty.
        controller.insertText(text);
        QTextDocument* document = controller.document();
        QCOMPARE(document->blockCount(), 251);
        std::set<const QTextList*> lists;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            QVERIFY(block.textList());
            QVERIFY(block.textList()->count() <= 100);
            lists.insert(block.textList());
        }
        // At most 100 lines to a list means 251 lines need at least three. Exactly three shows
        // that the run is not cut up more than necessary.
        QCOMPARE(lists.size(), std::size_t(3));
        const std::vector<QuillDelta::Line> lines = controller.delta().lines();
        QCOMPARE(lines.size(), std::size_t(251));
        for (const QuillDelta::Line& line : lines) {
            // The division into lists exists only in the Qt document. The delta shows plain bullet
            // lines with no trace of it.
            QCOMPARE(json::dumpToString(line.attributes), u"{\"list\":\"bullet\"}"_s);
        }
        QCOMPARE(composerDocumentFault(controller), QString());
    }

    // A numbered run counts on through all its lines, loaded or typed.
    void longNumberedListsCountOn()
    {
        // Builds 150 ordered lines and a plain line "end", which closes the array without a
        // trailing comma.
        QString json = u"["_s;
        for (int i = 0; i < 150; ++i) {
            json +=
                u"{\"insert\":\"x\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"ordered\"}},"_s;
        }
        json += u"{\"insert\":\"end\\n\"}]"_s;
        ComposerDocumentController controller;
        controller.setDelta(deltaOf(json));
        QTextDocument* document = controller.document();
        // Returns the number Qt would draw for a line, or nothing if the line is in no list. Lines
        // count from 0 and list numbers from 1.
        const auto itemText = [document](int line) {
            const QTextBlock block = document->findBlockByNumber(line);
            return block.textList() ? block.textList()->itemText(block) : QString();
        };
        QCOMPARE(itemText(0), u"1."_s);
        QCOMPARE(itemText(100), u"101."_s);
        QCOMPARE(itemText(149), u"150."_s);
        QCOMPARE(itemText(150), QString());

        // Two more lines typed at the end of the run.
        controller.setSelection(caret(document->findBlockByNumber(149).position() + 1));
        controller.insertText(u"\ny\nz"_s);
        QCOMPARE(itemText(151), u"152."_s);
        QCOMPARE(itemText(152), QString());
        QCOMPARE(composerDocumentFault(controller), QString());
    }

    // Undo puts the caret back where the edit was, redo where the edit left it, so that the
    // next keys land there and not at the start of the post.
    void undoAndRedoPutTheCaretAtTheEdit_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<ComposerSelection>("selection");
        QTest::addColumn<DocumentEdit>("edit");
        QTest::addColumn<qsizetype>("afterUndo");
        QTest::addColumn<qsizetype>("afterRedo");
        // "Second" ends at 17.
        const QString text = j(R"([{"insert":"First line\nSecond line\n"}])");
        // The dice stands at 11; the caret waits at 18, away from it.
        const QString card = QuillDelta({QuillOp::text(u"First line\n"_s),
                                         QuillOp::embed(u"pelorand-dice"_s, "{\"count\":1}"),
                                         QuillOp::text(u"\nSecond line\n"_s)})
                                 .toJsonString();
        // A bare lambda has a type of its own that does not fit the column, so it is turned into a
        // DocumentEdit first.
        const auto run = [](std::function<void(ComposerDocumentController&)> edit) {
            return DocumentEdit(std::move(edit));
        };
        // The three letters form one word and so one step: a single undo goes from 20 back to 17.
        QTest::newRow("typing") << text << caret(17) << run([](ComposerDocumentController& c) {
            for (const QChar typed : u"XYZ"_s) {
                c.insertText(QString(typed));
            }
        }) << qsizetype(17) << qsizetype(20);
        // Delete removes what is behind the caret, so the caret is at 17 before and after, in
        // contrast to Backspace below.
        QTest::newRow("Delete") << text << caret(17)
                                << run([](ComposerDocumentController& c) { c.handleDelete(); })
                                << qsizetype(17) << qsizetype(17);
        QTest::newRow("Backspace")
            << text << caret(17) << run([](ComposerDocumentController& c) { c.handleBackspace(); })
            << qsizetype(17) << qsizetype(16);
        QTest::newRow("Enter") << text << caret(17)
                               << run([](ComposerDocumentController& c) { c.insertLineBreak(); })
                               << qsizetype(17) << qsizetype(18);
        QTest::newRow("paste") << text << caret(17) << run([](ComposerDocumentController& c) {
            QMimeData pasted;
            pasted.setText(u"abc"_s);
            c.paste(pasted);
        }) << qsizetype(17) << qsizetype(20);
        // Undo brings back the text but not the selection: the caret is collapsed at 17, the end
        // of the range that was cut.
        QTest::newRow("cut") << text << ComposerSelection{11, 17}
                             << run([](ComposerDocumentController& c) { c.cutSelection(); })
                             << qsizetype(17) << qsizetype(11);
        // Replacing the selection and inserting "X" is one step. After it the caret is at 12, one
        // character past the start of the old range.
        QTest::newRow("typing over a selection")
            << text << ComposerSelection{11, 17}
            << run([](ComposerDocumentController& c) { c.insertText(u"X"_s); }) << qsizetype(17)
            << qsizetype(12);
        // A line format changes no text, so the caret has the same offset after the edit, after
        // undo and after redo.
        QTest::newRow("a list") << text << caret(17) << run([](ComposerDocumentController& c) {
            c.format(17, 0, u"list"_s, Json("bullet"));
        }) << qsizetype(17) << qsizetype(17);
        QTest::newRow("a heading") << text << caret(17) << run([](ComposerDocumentController& c) {
            c.format(17, 0, u"header"_s, Json(2));
        }) << qsizetype(17) << qsizetype(17);
        QTest::newRow("bold") << text << ComposerSelection{11, 17}
                              << run([](ComposerDocumentController& c) {
                                     c.format(11, 6, u"bold"_s, Json(true));
                                 })
                              << qsizetype(17) << qsizetype(17);
        // The caret leaves 18 for the card: the change puts it right behind the dice at 12, and
        // undo puts it in front at 11.
        QTest::newRow("a card change")
            << card << caret(18) << run([](ComposerDocumentController& c) {
                   c.replaceEmbed(11, QuillOp::embed(u"pelorand-dice"_s, "{\"count\":2}"));
               })
            << qsizetype(11) << qsizetype(12);
        // The line break of the dice is left in place, so 11 becomes an empty line where the card
        // was.
        QTest::newRow("a card removal")
            << card << caret(18)
            << run([](ComposerDocumentController& c) { c.replace(11, 1, QString(), caret(11)); })
            << qsizetype(11) << qsizetype(11);
        // The divider splits "Second line" after "Second": break 17, divider 18, break 19, caret
        // 20 in front of " line". It takes one undo to remove, with both breaks.
        QTest::newRow("a divider") << text << caret(17) << run([](ComposerDocumentController& c) {
            composer_block_embed_insertion::insertBlockEmbedWithLineBreaks(
                c, QuillOp::embed(u"divider"_s, "hr"));
        }) << qsizetype(17) << qsizetype(20);
    }

    void undoAndRedoPutTheCaretAtTheEdit()
    {
        QFETCH(QString, initial);
        QFETCH(ComposerSelection, selection);
        QFETCH(DocumentEdit, edit);
        QFETCH(qsizetype, afterUndo);
        QFETCH(qsizetype, afterRedo);
        ComposerDocumentController controller;
        controller.setDelta(deltaOf(initial), selection);
        edit(controller);
        const QString edited = controller.delta().toJsonString();
        // The caret the edit leaves is compared with the same value as the caret after redo, so
        // the two cannot drift apart.
        QCOMPARE(controller.selection().extent, afterRedo);
        controller.undo();
        QCOMPARE(controller.delta().toJsonString(), compact(initial));
        // The caret is collapsed after undo even in rows that began with a range, which keeps the
        // next key from overwriting the restored text.
        QVERIFY(controller.selection().isCollapsed());
        QCOMPARE(controller.selection().extent, afterUndo);
        controller.redo();
        QCOMPARE(controller.delta().toJsonString(), edited);
        QVERIFY(controller.selection().isCollapsed());
        QCOMPARE(controller.selection().extent, afterRedo);
        QCOMPARE(composerDocumentFault(controller), QString());
    }

    // Enter as in every editor: a line splits and both halves keep its format; the end of a
    // heading starts a plain line; an empty list item or quote line leaves the list or quote.
    void enter_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<qsizetype>("at");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<qsizetype>("caretAfter");
        QTest::newRow("plain line") << j(R"([{"insert":"abcd\n"}])") << qsizetype(2)
                                    << j(R"([{"insert":"ab\ncd\n"}])") << qsizetype(3);
        QTest::newRow("end of a heading")
            << j(R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}}])")
            << qsizetype(5)
            << j(R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"\n"}])")
            << qsizetype(6);
        // Only the header is dropped on the new line. The alignment is kept, so a centred text
        // goes on centred.
        QTest::newRow("end of a heading keeps its alignment")
            << j(R"([{"insert":"Title"},{"insert":"\n","attributes":{"align":"center","header":2}},{"insert":"next\n"}])")
            << qsizetype(5)
            << j(R"([{"insert":"Title"},{"insert":"\n","attributes":{"align":"center","header":2}},{"insert":"\n","attributes":{"align":"center"}},{"insert":"next\n"}])")
            << qsizetype(6);
        QTest::newRow("inside a heading both halves stay headings")
            << j(R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}}])")
            << qsizetype(2)
            << j(R"([{"insert":"Ti"},{"insert":"\n","attributes":{"header":1}},{"insert":"tle"},{"insert":"\n","attributes":{"header":1}}])")
            << qsizetype(3);
        // Both breaks have the same attributes and so are written as one "\n\n" operation; this is
        // two items, the second of them empty.
        QTest::newRow("end of a list item starts the next item")
            << j(R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}}])")
            << qsizetype(3)
            << j(R"([{"insert":"one"},{"insert":"\n\n","attributes":{"list":"bullet"}}])")
            << qsizetype(4);
        QTest::newRow("inside a list item both halves stay items")
            << j(R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"ordered"}}])")
            << qsizetype(1)
            << j(R"([{"insert":"o"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"ne"},{"insert":"\n","attributes":{"list":"ordered"}}])")
            << qsizetype(2);
        // No line is added here. The empty item only loses its list attribute, so the length stays
        // the same and the caret stays at 4.
        QTest::newRow("an empty list item leaves the list")
            << j(R"([{"insert":"one"},{"insert":"\n\n","attributes":{"list":"bullet"}}])")
            << qsizetype(4)
            << j(R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"\n"}])")
            << qsizetype(4);
        QTest::newRow("an empty quote line leaves the quote")
            << j(R"([{"insert":"said"},{"insert":"\n\n","attributes":{"blockquote":true}}])")
            << qsizetype(5)
            << j(R"([{"insert":"said"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"\n"}])")
            << qsizetype(5);
        // Unlike a heading, a quote line that has text hands its format on. Pressing Enter again
        // on the empty line is what leaves the quote.
        QTest::newRow("end of a quote line goes on quoting")
            << j(R"([{"insert":"said"},{"insert":"\n","attributes":{"blockquote":true}}])")
            << qsizetype(4)
            << j(R"([{"insert":"said"},{"insert":"\n\n","attributes":{"blockquote":true}}])")
            << qsizetype(5);
    }

    void enter()
    {
        QFETCH(QString, initial);
        QFETCH(qsizetype, at);
        QFETCH(QString, expected);
        QFETCH(qsizetype, caretAfter);
        ComposerDocumentController controller;
        controller.setDelta(deltaOf(initial), caret(at));
        controller.insertLineBreak();
        QCOMPARE(controller.delta().toJsonString(), compact(expected));
        QCOMPARE(controller.selection(), caret(caretAfter));
        QCOMPARE(composerDocumentFault(controller), QString());
        // One step back.
        controller.undo();
        // This matters most where Enter adds a line and also changes its format, as at the end of
        // a heading: both have to go in the same undo.
        QCOMPARE(controller.delta().toJsonString(), compact(initial));
    }

    // Edits the editor makes on the document itself are seen too.
    void documentEditsNotify()
    {
        ComposerDocumentController controller;
        controller.setDelta(deltaOf(j(R"([{"insert":"abc\n"}])")), caret(2));
        QSignalSpy changed(&controller, &ComposerDocumentController::changed);
        // A new cursor on a document starts at position 0 and edits it without going through the
        // controller.
        QTextCursor cursor(controller.document());
        cursor.insertText(u"xy"_s);
        QCOMPARE(changed.count(), 1);
        // Two characters inserted in front of the caret move it from 2 to 4, so it stays between
        // "b" and "c".
        QCOMPARE(controller.selection(), caret(4));
        QCOMPARE(controller.plainText(), u"xyabc\n"_s);
    }
};

QTEST_MAIN(TestComposerDocumentEditing)
#include "test_composer_document_editing.moc"
