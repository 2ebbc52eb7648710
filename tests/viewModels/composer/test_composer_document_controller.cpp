/*
 * Checks how the controller turns a delta into a QTextDocument and back. Loading brings input into
 * one canonical form, with a final line break, line attributes on the breaks and block embeds on
 * lines of their own, and that form must load again unchanged. Further cases look at the Qt
 * document itself, where headings, lists and embeds are drawn from the attributes, and at the
 * signals, which have to arrive before the call that caused them returns.
 */
#include "support/composer_document_checks.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/composer_document_format.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

using namespace Qt::StringLiterals;

namespace {

using composerTestText::compact;
using composerTestText::deltaOf;
using composerTestText::j;

// Reads a document from the Qt resources built into the test. A failed open stops the whole run
// through qFatal, so absent data cannot pass for an empty document.
QString fixture(const QString& name)
{
    QFile file(u":/test-composer/documents/"_s + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("Missing test data %s", qPrintable(name));
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestComposerDocumentController final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Loading then serialising gives the canonical input; documents that break the document's
    // rules come back in the form the editor holds them.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // For input that is already canonical: the same JSON serves as input and as expected
        // output.
        const auto same = [](const char* name, const QString& json) {
            QTest::newRow(name) << json << json;
        };
        // A document has at least one line, so an empty list comes back as a single line break.
        QTest::newRow("empty list") << u"[]"_s << j(R"([{"insert":"\n"}])");
        QTest::newRow("not a document") << j(R"({"insert":"a"})") << j(R"([{"insert":"\n"}])");
        same("empty document", j(R"([{"insert":"\n"}])"));
        same(
            "every mark",
            j(R"([{"insert":"b","attributes":{"bold":true}},{"insert":"i","attributes":{"italic":true}},{"insert":"u","attributes":{"underline":true}},{"insert":"s","attributes":{"strike":true}},{"insert":"c","attributes":{"code":true}},{"insert":"x","attributes":{"script":"super"}},{"insert":"all","attributes":{"bold":true,"italic":true,"underline":true,"strike":true}},{"insert":"\n"}])"));
        // A colour value that names no colour is still kept as written; it must not be dropped
        // because it cannot be painted.
        same(
            "colours and links",
            j(R"([{"insert":"红字","attributes":{"color":"red"}},{"insert":"黄底","attributes":{"background":"yellow"}},{"insert":"链接","attributes":{"link":"mailto:a@vizu.test","bold":true}},{"insert":"坏色","attributes":{"color":"not a colour"}},{"insert":"\n"}])"));
        same(
            "headers alignment quote code",
            j(R"([{"insert":"标题"},{"insert":"\n","attributes":{"header":1}},{"insert":"小节"},{"insert":"\n","attributes":{"header":2,"align":"center"}},{"insert":"右"},{"insert":"\n","attributes":{"align":"right"}},{"insert":"两端"},{"insert":"\n","attributes":{"align":"justify"}},{"insert":"引用"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"int a;"},{"insert":"\n","attributes":{"code-block":"plain"}},{"insert":"缩进"},{"insert":"\n","attributes":{"indent":2}}])"));
        same(
            "lists with indent",
            j(R"([{"insert":"一"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"一.1"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},{"insert":"一.1.1"},{"insert":"\n","attributes":{"list":"ordered","indent":2}},{"insert":"二"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"正文"},{"insert":"\n"},{"insert":"1"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"2"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"\n","attributes":{"list":"checked"}}])"));
        // Attributes are kept even where they mean nothing to the editor: an explicit false on
        // text, nested JSON on a line break, and bold on a break.
        same(
            "unknown attributes",
            j(R"([{"insert":"x","attributes":{"x-font":"serif","bold":false}},{"insert":"\n","attributes":{"x-line":{"a":[1,2.5,null]}}},{"insert":"y"},{"insert":"\n","attributes":{"bold":true}}])"));
        // The embeds cover each kind of JSON value, and one object has two keys. All of them must
        // survive, so that content the editor does not know is not lost on saving.
        same(
            "unknown embeds of every kind",
            j(R"([{"insert":"a"},{"insert":{"x-n":1.5}},{"insert":{"x-i":-7}},{"insert":{"x-b":true}},{"insert":{"x-z":null}},{"insert":{"x-s":"text"}},{"insert":{"x-o":{"z":1,"a":[{}]}}},{"insert":{"x-a":[1,"2",[3]]}},{"insert":{"x-two":1,"second":{"k":"v"}}},{"insert":{"x-attr":0},"attributes":{"bold":true}},{"insert":"\n"}])"));
        same(
            "emoji and surrogate pairs",
            j(R"([{"insert":"😀👍🏽👨‍👩‍👧中𠀀é"},{"insert":"𝐁","attributes":{"bold":true}},{"insert":"\n"}])"));
        // Whether an embed stands on its own line follows from its key and not from its value: a
        // vote placeholder that holds no record still takes a line.
        same(
            "block embeds first, last and back to back",
            j(R"([{"insert":{"divider":"hr"}},{"insert":"\n"},{"insert":{"pelorand-dice":"{version:1}"}},{"insert":"\n"},{"insert":{"pelorand-vote-placeholder":"not a record"}},{"insert":"\n"},{"insert":"文字\n"},{"insert":{"divider":"hr"}},{"insert":"\n"}])"));
        same(
            "program embed values of other kinds",
            j(R"([{"insert":{"pelorand-card-link":{"href":"x"}}},{"insert":"\n"},{"insert":{"pelorand-details":[1]}},{"insert":"\n"}])"));
        same("fixture document", compact(fixture(u"every-embed.json"_s)));
        // The header on "a" moves to the break that ends its line and joins the alignment already
        // there. Bold is a mark on the text and stays where it was.
        QTest::newRow("line attributes move to the break")
            << j(R"([{"insert":"a","attributes":{"header":1,"bold":true}},{"insert":"b\n","attributes":{"align":"center"}}])")
            << j(R"([{"insert":"a","attributes":{"bold":true}},{"insert":"b"},{"insert":"\n","attributes":{"align":"center","header":1}}])");
        // One line becomes four: "ab", two dividers and "cd". Each break that is added copies the
        // attributes of the line it splits, here header 2.
        QTest::newRow("a block embed gets a line of its own")
            << j(R"([{"insert":"ab"},{"insert":{"divider":"hr"}},{"insert":{"divider":"hr"}},{"insert":"cd\n","attributes":{"header":2}}])")
            << j(R"([{"insert":"ab"},{"insert":"\n","attributes":{"header":2}},{"insert":{"divider":"hr"}},{"insert":"\n","attributes":{"header":2}},{"insert":{"divider":"hr"}},{"insert":"\n","attributes":{"header":2}},{"insert":"cd"},{"insert":"\n","attributes":{"header":2}}])");
        QTest::newRow("no final break")
            << j(R"([{"insert":"a","attributes":{"bold":true}}])")
            << j(R"([{"insert":"a","attributes":{"bold":true}},{"insert":"\n"}])");
    }

    void roundTrip()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        ComposerDocumentController controller;
        controller.setDelta(deltaOf(input));
        QCOMPARE(controller.delta().toJsonString(), compact(expected));
        QCOMPARE(composerDocumentFault(controller), QString());
        QCOMPARE(controller.plainText(), controller.delta().plainText());
        // Loading is not an edit, so there is nothing to undo after it.
        QVERIFY(!controller.canUndo());

        // What the document gives back loads as itself.
        ComposerDocumentController again;
        // The canonical form has to be a fixed point: loading it a second time may not change it
        // again.
        again.setDelta(controller.delta());
        QCOMPARE(again.delta().toJsonString(), controller.delta().toJsonString());
    }

    // Text the document cannot hold as it is keeps its length: other line breaks become line
    // breaks, object characters, frame markers and lone surrogates U+FFFD.
    void strayCharacters()
    {
        ComposerDocumentController controller;
        // Replacement is one character for one, so "\r\n" gives two breaks here and offsets into
        // the input stay valid. Pasting differs: there the pair counts as one break.
        controller.setDelta(QuillDelta({QuillOp::text(u"a\r\nb\u2029c\uFFFCd\uFDD0e"_s)}));
        QCOMPARE(controller.delta().toJsonString(),
                 QuillDelta({QuillOp::text(u"a\n\nb\nc\uFFFDd\uFFFDe\n"_s)}).toJsonString());
        QCOMPARE(composerDocumentFault(controller), QString());

        // Typed and pasted text is held the same way.
        controller.replace(0, 0, QString(QChar(0xDBFF)) + u"\uFFFC"_s + QChar(0xDC00));
        QCOMPARE(controller.plainText().left(4), u"\uFFFD\uFFFD\uFFFDa"_s);
        QCOMPARE(composerDocumentFault(controller), QString());
    }

    // The look is written from the attributes: headings, lists nested by indent, quotes,
    // links and embeds as object characters.
    void look()
    {
        ComposerDocumentController controller;
        controller.setDelta(deltaOf(j(
            R"([{"insert":"T"},{"insert":"\n","attributes":{"header":1}},{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},{"insert":"c"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"q"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"L","attributes":{"link":"mailto:b@vizu.test"}},{"insert":{"divider":"hr"}},{"insert":"\n"}])")));
        QTextDocument* document = controller.document();
        const QTextBlock title = document->findBlockByNumber(0);
        QCOMPARE(title.blockFormat().headingLevel(), 1);
        // The weight is only part of the look: the delta has no bold here, and the heading rows of
        // the round trip show that none is written back.
        QCOMPARE(title.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
        const QTextBlock a = document->findBlockByNumber(1);
        const QTextBlock b = document->findBlockByNumber(2);
        const QTextBlock c = document->findBlockByNumber(3);
        QVERIFY(a.textList() && b.textList() && c.textList());
        // "a" and "c" share one QTextList although the nested "b" stands between them. That makes
        // "c" item 1, counted from zero.
        QCOMPARE(a.textList(), c.textList());
        QVERIFY(b.textList() != a.textList());
        // An indent attribute of 1 gives a Qt list indent of 2, one level deeper than a list
        // without the attribute.
        QCOMPARE(b.textList()->format().indent(), 2);
        QCOMPARE(a.textList()->itemNumber(c), 1);
        QVERIFY(document->findBlockByNumber(4).blockFormat().boolProperty(
            composer_document_format::kBlockquote));
        const QTextBlock links = document->findBlockByNumber(5);
        QCOMPARE(links.begin().fragment().charFormat().anchorHref(), u"mailto:b@vizu.test"_s);
        QVERIFY(links.next().isValid());
        const QTextFormat embed = links.next().begin().fragment().charFormat();
        QCOMPARE(embed.objectType(), composer_document_format::kEmbedObjectType);

        // Turning the list line between off splits the list in two.
        controller.format(b.position(), 0, u"list"_s, nullptr);
        QVERIFY(!document->findBlockByNumber(2).textList());
        QVERIFY(document->findBlockByNumber(1).textList() !=
                document->findBlockByNumber(3).textList());
        // Undo has to bring back the shared list as well as the attribute; otherwise the list
        // would stay cut in two.
        controller.undo();
        QCOMPARE(document->findBlockByNumber(1).textList(),
                 document->findBlockByNumber(3).textList());
    }

    // changed() comes before the call returns, once per change; loading clears the history.
    void notifiesSynchronously()
    {
        ComposerDocumentController controller;
        // The spies count direct signals without an event loop, so a notification that was queued
        // for later would fail these counts.
        QSignalSpy changed(&controller, &ComposerDocumentController::changed);
        QSignalSpy canUndo(&controller, &ComposerDocumentController::canUndoChanged);
        controller.setDelta(deltaOf(j(R"([{"insert":"abc\n"}])")));
        QCOMPARE(changed.count(), 1);
        controller.setSelection(ComposerSelection::collapsed(2));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(controller.selection(), ComposerSelection::collapsed(2));
        // A pair of -1 stands for no selection. Going to that state is a change too and is
        // announced.
        controller.setSelection({-1, -1});
        QVERIFY(!controller.selection().isValid());
        QCOMPARE(changed.count(), 3);
        // The edit changes the text and the history in one call, yet gives one changed() only.
        controller.replace(0, 0, u"x"_s);
        QCOMPARE(changed.count(), 4);
        QVERIFY(controller.canUndo());
        QCOMPARE(canUndo.last().at(0).toBool(), true);
        // Loading drops the history made by the edit above, and listeners are told through
        // canUndoChanged with false.
        controller.setDelta(deltaOf(j(R"([{"insert":"n\n"}])")));
        QVERIFY(!controller.canUndo());
        QCOMPARE(canUndo.last().at(0).toBool(), false);
    }
};

QTEST_MAIN(TestComposerDocumentController)
#include "test_composer_document_controller.moc"
