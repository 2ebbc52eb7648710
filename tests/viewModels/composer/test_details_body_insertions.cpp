/*
 * Checks how the details body inserts dice, dividers and images into a ComposerDocumentController.
 * Each test loads a delta, sets a selection, calls an insertion function and reads back the delta
 * or the embeds. The dice table also fixes where the caret ends, and that one undo takes back the
 * whole insertion. Positions count an embed as one character, like a letter or a line break.
 */
#include "models/composer/pelorand_dice_embed_data.h"
#include "support/composer_document_checks.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/details_body_insertions.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using composerTestText::compact;
using composerTestText::deltaOf;

// The dice block the body toolbar inserts, as a delta operation's JSON text.
QString defaultDiceOp()
{
    // The JSON text is an array of one operation. Dropping its first and last character removes
    // the brackets, so the operation can be spliced between others in the expected arrays.
    return QuillDelta(
               {QuillOp::embed(u"pelorand-dice"_s,
                               json::toStd(PelorandDiceEmbedData::initial().toJsonString()))})
        .toJsonString()
        .mid(1)
        .chopped(1);
}

} // namespace

class TestDetailsBodyInsertions final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void diceGoesOnALineOfItsOwn_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("end");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<qsizetype>("caret");
        const QString dice = defaultDiceOp();
        // The result is "ab", a break, the dice at 3, a break at 4 and "cd", so the caret is at 5.
        // The dice needs a break on both sides here.
        QTest::newRow("the middle of a line splits it; caret at the second half")
            << u"[{\"insert\":\"abcd\\n\"}]"_s << qsizetype(2) << qsizetype(2)
            << u"[{\"insert\":\"ab\\n\"},"_s + dice + u",{\"insert\":\"\\ncd\\n\"}]"_s
            << qsizetype(5);
        // The document's final break already ends the dice's line, so only the break before it is
        // added: the dice is at 5 and the caret at 6.
        QTest::newRow("the end of the last line: caret right after the dice")
            << u"[{\"insert\":\"abcd\\n\"}]"_s << qsizetype(4) << qsizetype(4)
            << u"[{\"insert\":\"abcd\\n\"},"_s + dice + u",{\"insert\":\"\\n\"}]"_s << qsizetype(6);
        // "bc" goes first, then the insertion works as at a plain caret: "a", break, dice at 2,
        // break, and "d" at 4.
        QTest::newRow("a selection is replaced")
            << u"[{\"insert\":\"abcd\\n\"}]"_s << qsizetype(1) << qsizetype(3)
            << u"[{\"insert\":\"a\\n\"},"_s + dice + u",{\"insert\":\"\\nd\\n\"}]"_s
            << qsizetype(4);
        // -1 for both ends stands for no selection. The dice then goes to the end of the text, as
        // if the caret were at 2.
        QTest::newRow("no selection: just before the final line break")
            << u"[{\"insert\":\"ab\\n\"}]"_s << qsizetype(-1) << qsizetype(-1)
            << u"[{\"insert\":\"ab\\n\"},"_s + dice + u",{\"insert\":\"\\n\"}]"_s << qsizetype(4);
        // The caret is already at the start of a line, so no break is put before the dice.
        QTest::newRow("an empty body")
            << u"[{\"insert\":\"\\n\"}]"_s << qsizetype(0) << qsizetype(0)
            << u"["_s + dice + u",{\"insert\":\"\\n\"}]"_s << qsizetype(1);
    }
    void diceGoesOnALineOfItsOwn()
    {
        QFETCH(QString, body);
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, end);
        QFETCH(QString, expected);
        QFETCH(qsizetype, caret);
        ComposerDocumentController controller;
        controller.setDelta(deltaOf(body));
        controller.setSelection(ComposerSelection{start, end});
        details_body_insertions::insertBodyDice(controller);
        QCOMPARE(controller.delta().toJsonString(), compact(expected));
        QCOMPARE(controller.selection().start(), caret);
        QCOMPARE(controller.selection().end(), caret);
        QCOMPARE(composerDocumentFault(controller), QString());
        // One step: undo gives the body back.
        controller.undo();
        QCOMPARE(controller.delta().toJsonString(), compact(body));
    }

    void dividerAndImageKeepTheirValues()
    {
        ComposerDocumentController controller;
        controller.setDelta(deltaOf(u"[{\"insert\":\"x\\n\"}]"_s));
        // The selection is set only once: the image goes where the divider left the caret, which
        // is why it comes second.
        controller.setSelection(ComposerSelection::collapsed(0));
        details_body_insertions::insertBodyDivider(controller);
        PelorandImagePlaceholderEmbedData image;
        image.attachmentId = u"image-attachment-1-1"_s;
        image.label = u"a.png"_s;
        details_body_insertions::insertBodyImage(controller, image);
        const std::vector<ComposerEmbed> embeds = controller.embeds();
        QCOMPARE(embeds.size(), size_t(2));
        QCOMPARE(embeds[0].key, u"divider"_s);
        // The divider's value is a plain string, while the image's is JSON text held in a string
        // and has to be parsed before comparing.
        QVERIFY(embeds[0].value == Json("hr"));
        QCOMPARE(embeds[1].key, u"pelorand-image-placeholder"_s);
        QCOMPARE(PelorandImagePlaceholderEmbedData::fromJsonString(
                     json::toQString(embeds[1].value.get<std::string>())),
                 image);
        QCOMPARE(controller.plainText(), u"\uFFFC\n\uFFFC\nx\n"_s);
        QCOMPARE(composerDocumentFault(controller), QString());
    }
};

QTEST_MAIN(TestDetailsBodyInsertions)
#include "test_details_body_insertions.moc"
