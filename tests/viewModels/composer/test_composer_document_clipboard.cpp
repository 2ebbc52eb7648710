/*
 * Checks what the composer puts on the clipboard and what it takes from it. The controller prefers
 * its own JSON operations under kMimeType and falls back to the plain text beside them when that
 * payload is malformed, of another version, too deep or too large. Most cases paste into the
 * middle of "ab" and compare the whole resulting document. The others cover embed identity across
 * cut and paste, and the length bound on plain text.
 */
#include "support/composer_document_checks.h"
#include "support/hostile_json.h"
#include "viewModels/composer/composer_delta_clipboard.h"
#include "viewModels/composer/composer_document_controller.h"

#include <QMimeData>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

using MimeFill = std::function<void(QMimeData&)>;
// QFETCH and addColumn store values in a QVariant, which needs the std::function type registered.
Q_DECLARE_METATYPE(MimeFill)

namespace {

using composerTestText::compact;
using composerTestText::deltaOf;
using composerTestText::j;

const QString kMime = composer_delta_clipboard::kMimeType;

// Joins the envelope as text without parsing the operations, so that rows can pass in an object, a
// huge list or anything else the reader has to turn down.
QByteArray payloadOf(const QString& operations, int version = 1)
{
    return "{\"format\":\"pelorand-delta\",\"version\":" + QByteArray::number(version) +
           ",\"ops\":" + operations.toUtf8() + "}";
}

} // namespace

class TestComposerDocumentClipboard final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A range with embeds cut and pasted keeps them, instance ids included; a copy pasted
    // next to the original gets ids of its own.
    void cutCopyAndPaste()
    {
        ComposerDocumentController controller;
        // Offsets: "ab" 0-1, break 2, image 3, break 4, inline embed 5, "c" 6, break 7, "z" 8,
        // last break 9.
        controller.setDelta(deltaOf(j(
            R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"\n","attributes":{"header":1}},{"insert":{"pelorand-image-placeholder":"{}"}},{"insert":"\n"},{"insert":{"x-inline":{"k":[1]}}},{"insert":"c\nz\n"}])")));
        const std::vector<ComposerEmbed> embeds = controller.embeds();
        const QuillDelta before = controller.delta();
        controller.setSelection({1, 8});
        const std::unique_ptr<QMimeData> cut = controller.cutSelection();
        // The range 1 to 8 holds both embeds, yet they leave nothing in the plain text: only "b",
        // the breaks and "c" remain.
        QCOMPARE(cut->text(), u"b\n\nc\n"_s);
        // The heading's break at offset 2 was inside the cut, so what is left of that line takes
        // the plain break after "z".
        QCOMPARE(controller.delta().toJsonString(),
                 compact(j(R"([{"insert":"a","attributes":{"bold":true}},{"insert":"z\n"}])")));
        QVERIFY(controller.embeds().empty());

        // The originals are gone from the document at this point, so the pasted embeds can take
        // their old instance ids back.
        controller.setSelection(ComposerSelection::collapsed(1));
        controller.paste(*cut);
        QCOMPARE(controller.delta().toJsonString(), before.toJsonString());
        std::vector<ComposerEmbed> pasted = controller.embeds();
        QCOMPARE(pasted.size(), std::size_t(2));
        QCOMPARE(pasted[0].instanceId, embeds[0].instanceId);
        QCOMPARE(pasted[1].instanceId, embeds[1].instanceId);

        // The same payload again: copies of live embeds.
        controller.setSelection(ComposerSelection::collapsed(controller.length() - 1));
        controller.paste(*cut);
        pasted = controller.embeds();
        QCOMPARE(pasted.size(), std::size_t(4));
        std::set<quint64> ids;
        for (const ComposerEmbed& embed : pasted) {
            ids.insert(embed.instanceId);
        }
        QCOMPARE(ids.size(), std::size_t(4));
        // Embeds are listed in document order, so index 2 is the image of the second copy.
        QCOMPARE(pasted[2].key, u"pelorand-image-placeholder"_s);
        QCOMPARE(composerDocumentFault(controller), QString());

        // Undo takes the whole paste back.
        controller.undo();
        QCOMPARE(controller.delta().toJsonString(), before.toJsonString());
    }

    void paste_data()
    {
        QTest::addColumn<MimeFill>("fill");
        QTest::addColumn<QString>("expected");
        // Puts both a payload and a text on the clipboard. "TEXT" in an expected document
        // therefore shows that the payload was refused and the fallback used.
        const auto own = [](const QByteArray& payload, const QString& text = u"TEXT"_s) {
            return MimeFill([=](QMimeData& data) {
                data.setData(kMime, payload);
                data.setText(text);
            });
        };
        // The header sits on "x", but it is a line attribute: it moves to the break that ends that
        // line, while italic stays on the text. The old "b" ends up after "y" on a plain line.
        QTest::newRow("own operations")
            << own(payloadOf(j(
                   R"([{"insert":"x","attributes":{"italic":true,"header":2}},{"insert":"\ny"}])")))
            << j(R"([{"insert":"a"},{"insert":"x","attributes":{"italic":true}},{"insert":"\n","attributes":{"header":2}},{"insert":"yb\n"}])");
        QTest::newRow("a block embed pasted inside a line gets its own")
            << own(payloadOf(j(R"([{"insert":{"divider":"hr"}}])")))
            << j(R"([{"insert":"a\n"},{"insert":{"divider":"hr"}},{"insert":"\nb\n"}])");
        QTest::newRow("a poll value that is no record is kept as it is")
            << own(payloadOf(j(R"([{"insert":{"pelorand-vote-placeholder":5}}])")))
            << j(R"([{"insert":"a\n"},{"insert":{"pelorand-vote-placeholder":5}},{"insert":"\nb\n"}])");
        // The HTML is ignored, image included, and "\r\n" in the text becomes one line break.
        QTest::newRow("foreign HTML pastes as plain text") << MimeFill([](QMimeData& data) {
            data.setHtml(u"<b>x</b><img src=\"a.png\">"_s);
            data.setText(u"x\r\ny"_s);
        }) << j(R"([{"insert":"ax\nyb\n"}])");
        QTest::newRow("HTML without text pastes nothing")
            << MimeFill([](QMimeData& data) { data.setHtml(u"<b>x</b>"_s); })
            << j(R"([{"insert":"ab\n"}])");
        QTest::newRow("malformed own payload")
            << own("{\"format\":\"pelorand-delta\",") << j(R"([{"insert":"aTEXTb\n"}])");
        // A lone "\r" is a break of its own and the "\r\n" after it is one more, so three
        // characters give two breaks.
        QTest::newRow("malformed own payload, text with carriage returns")
            << own("{\"format\":\"pelorand-delta\",\"version\":1,\"ops\":o", u"x\r\r\ny"_s)
            << j(R"([{"insert":"ax\n\nyb\n"}])");
        QTest::newRow("another version")
            << own(payloadOf(j(R"([{"insert":"x"}])"), 2)) << j(R"([{"insert":"aTEXTb\n"}])");
        QTest::newRow("operations not a list")
            << own(payloadOf(j(R"({"insert":"x"})"))) << j(R"([{"insert":"aTEXTb\n"}])");
        QTest::newRow("deep payload") << own(objectWithDeepMember("\"format\":\"pelorand-delta\""))
                                      << j(R"([{"insert":"aTEXTb\n"}])");
        // The brackets are balanced, so it is the forty nested lists and not broken JSON that make
        // the payload unacceptable.
        QTest::newRow("deep within the limit of the parser")
            << own(payloadOf(j(R"([{"insert":{"x":)") + QString(40, u'[') + QString(40, u']') +
                             u"}}]"_s))
            << j(R"([{"insert":"aTEXTb\n"}])");
        QString manyOps = u"["_s;
        // The "<=" makes one operation more than the limit.
        for (int i = 0; i <= composer_delta_clipboard::kMaxOperations; ++i) {
            manyOps += u"{\"insert\":\"x\"},"_s;
        }
        // The loop leaves a comma at the end; turning it into the closing bracket keeps the JSON
        // valid, so only the count can be the reason for refusal.
        manyOps.back() = u']';
        QTest::newRow("too many operations")
            << own(payloadOf(manyOps)) << j(R"([{"insert":"aTEXTb\n"}])");
        // The inserted text alone already fills the byte limit, so the envelope around it takes
        // the payload over.
        QTest::newRow("oversized")
            << own(payloadOf(u"[{\"insert\":\""_s +
                             QString(composer_delta_clipboard::kMaxPayloadBytes, u'x') + u"\"}]"_s))
            << j(R"([{"insert":"aTEXTb\n"}])");
    }

    void paste()
    {
        QFETCH(MimeFill, fill);
        QFETCH(QString, expected);
        ComposerDocumentController controller;
        // The caret stands between "a" and "b", which shows in each result what went before and
        // after the pasted part.
        controller.setDelta(deltaOf(j(R"([{"insert":"ab\n"}])")), ComposerSelection::collapsed(1));
        QMimeData data;
        fill(data);
        controller.paste(data);
        QCOMPARE(controller.delta().toJsonString(), compact(expected));
        QCOMPARE(composerDocumentFault(controller), QString());
    }

    // Plain text longer than the bound is cut, never inside a pair.
    void longPlainText()
    {
        ComposerDocumentController controller;
        controller.setDelta(QuillDelta::empty(), ComposerSelection::collapsed(0));
        QMimeData data;
        // The bound falls between the two halves of the first emoji. The cut moves back before it,
        // leaving the bound minus one characters; the document's final line break then brings the
        // length to exactly the bound.
        data.setText(QString(composer_delta_clipboard::kMaxPlainTextLength - 1, u'x') + u"😀😀"_s);
        controller.paste(data);
        QCOMPARE(controller.length(), composer_delta_clipboard::kMaxPlainTextLength);
        QCOMPARE(composerDocumentFault(controller), QString());
    }
};

QTEST_MAIN(TestComposerDocumentClipboard)
#include "test_composer_document_clipboard.moc"
