/*
 * Checks QuillDelta, a list of text and embed inserts read from JSON. The main table compares
 * length, plain text and the canonical form for one input; the other slots cover exact round
 * trips, splitting into lines, and editing operations by offset. Offsets and lengths count UTF-16
 * units, with an embed counting as one. A last slot checks the list of block embed keys.
 */
#include "models/composer/quill_delta.h"
#include "models/composer/quill_embed_keys.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestQuillDelta final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void canonicalLengthAndText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("canonical");
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<QString>("plainText");
        // Input that is not a list is read as an empty document, which is a single break.
        QTest::newRow("not a list")
            << u"{\"insert\":\"x\"}"_s << u"[{\"insert\":\"\\n\"}]"_s << qsizetype(1) << u"\n"_s;
        // Elements that are no insert, such as a retain, are skipped one by one, as is an embed
        // map without entries.
        QTest::newRow("junk elements skipped")
            << u"[1,\"a\",{\"retain\":3},{\"insert\":{}},{\"insert\":\"ab\\n\"}]"_s
            << u"[{\"insert\":\"ab\\n\"}]"_s << qsizetype(3) << u"ab\n"_s;
        // Empty and null formats both mean no format, so "a" and "b" merge once the empty insert
        // between them is gone. The length is 4, not 5, because the closing break is added only in
        // the canonical form.
        QTest::newRow("merged, empty and null formats dropped")
            << u"[{\"insert\":\"a\",\"attributes\":{}},{\"insert\":\"\"},"
               "{\"insert\":\"b\",\"attributes\":null},{\"insert\":\"c\",\"attributes\":"
               "{\"bold\":true}},{\"insert\":\"d\",\"attributes\":{\"bold\":true}}]"_s
            << u"[{\"insert\":\"ab\"},{\"insert\":\"cd\",\"attributes\":{\"bold\":true}},"
               "{\"insert\":\"\\n\"}]"_s
            << qsizetype(4) << u"abcd"_s;
        // The emoji takes two units, the other character one and the break one, which makes 4.
        QTest::newRow("surrogate pairs count twice")
            << u"[{\"insert\":\"😀中\\n\"}]"_s << u"[{\"insert\":\"😀中\\n\"}]"_s << qsizetype(4)
            << u"😀中\n"_s;
        // Each embed stands as one U+FFFC in the plain text, whatever its value, and neighbouring
        // embeds are not merged.
        QTest::newRow("consecutive embeds")
            << u"[{\"insert\":{\"divider\":\"hr\"}},{\"insert\":{\"x-new\":[1,{\"a\":null}]}}]"_s
            << u"[{\"insert\":{\"divider\":\"hr\"}},{\"insert\":{\"x-new\":[1,{\"a\":null}]}},"
               "{\"insert\":\"\\n\"}]"_s
            << qsizetype(2) << u"\uFFFC\uFFFC"_s;
        // An embed with two keys still counts as one unit: five embeds and a break make 6. Values
        // keep their type and their key order.
        QTest::newRow("embed values of every kind")
            << u"[{\"insert\":{\"k\":1.5}},{\"insert\":{\"k\":true}},{\"insert\":{\"k\":null}},"
               "{\"insert\":{\"k\":\"s\",\"second\":2}},{\"insert\":{\"k\":{\"z\":1,\"a\":2}}},"
               "{\"insert\":\"\\n\"}]"_s
            << u"[{\"insert\":{\"k\":1.5}},{\"insert\":{\"k\":true}},{\"insert\":{\"k\":null}},"
               "{\"insert\":{\"k\":\"s\",\"second\":2}},{\"insert\":{\"k\":{\"z\":1,\"a\":2}}},"
               "{\"insert\":\"\\n\"}]"_s
            << qsizetype(6) << u"\uFFFC\uFFFC\uFFFC\uFFFC\uFFFC\n"_s;
        // The added break must not inherit bold, since formats on a break apply to the line it
        // ends.
        QTest::newRow("formatted last line gets a plain break")
            << u"[{\"insert\":\"a\",\"attributes\":{\"bold\":true}}]"_s
            << u"[{\"insert\":\"a\",\"attributes\":{\"bold\":true}},{\"insert\":\"\\n\"}]"_s
            << qsizetype(1) << u"a"_s;
    }

    void canonicalLengthAndText()
    {
        QFETCH(QString, input);
        QFETCH(QString, canonical);
        QFETCH(qsizetype, length);
        QFETCH(QString, plainText);
        const QuillDelta delta = QuillDelta::fromJsonString(input);
        QCOMPARE(delta.length(), length);
        QCOMPARE(delta.plainText(), plainText);
        // Offsets from the delta are used to index the plain text, so the two lengths must agree.
        QCOMPARE(delta.plainText().size(), length);
        QCOMPARE(delta.signature(), canonical);
        // Making a delta canonical a second time must change nothing, otherwise equal documents
        // could get different signatures.
        QCOMPARE(delta.canonical().canonical(), delta.canonical());
    }

    void unknownEmbedsSurviveARoundTrip()
    {
        // The comparison is by exact text, so 2.0 must not shrink to 2, and the keys must stay in
        // their unsorted order.
        const QString input = u"[{\"insert\":{\"x\":{\"b\":[1,2.0,\"中\"],\"a\":{}}},"
                              "\"attributes\":{\"z\":1,\"a\":false}},{\"insert\":\"\\n\"}]"_s;
        QCOMPARE(QuillDelta::fromJsonString(input).toJsonString(), input);
    }

    void linesCarryTheirBreakFormats()
    {
        const auto delta = QuillDelta::fromJsonString(
            u"[{\"insert\":\"a\\nb\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":2}},"
            "{\"insert\":{\"divider\":\"hr\"}},{\"insert\":\"\\n\\ntail\"}]"_s);
        // The five lines are "a", "b", the divider, an empty one and "tail". The header format
        // sits on the break after "b" and so belongs to that line; "tail" counts as a line
        // although no break follows it.
        const auto lines = delta.lines();
        QCOMPARE(lines.size(), std::size_t(5));
        QCOMPARE(lines[0].runs.size(), std::size_t(1));
        QVERIFY(lines[0].attributes.is_null());
        QCOMPARE(lines[1].runs[0].text(), u"b"_s);
        QVERIFY(lines[1].attributes["header"] == Json(2));
        QCOMPARE(lines[2].runs[0].embedKey(), u"divider"_s);
        QVERIFY(lines[3].runs.empty());
        QCOMPARE(lines[4].runs[0].text(), u"tail"_s);
    }

    void findReplaceAndSplit()
    {
        QuillDelta delta = QuillDelta::fromJsonString(
            u"[{\"insert\":\"a😀b\"},{\"insert\":{\"divider\":\"hr\"}},{\"insert\":\"\\n\"}]"_s);
        QList<qsizetype> offsets;
        // The text "a😀b" takes four units, so the embed starts at 4 and the break at 5.
        delta.forEachOp([&](const QuillOp&, qsizetype, qsizetype offset) { offsets << offset; });
        QCOMPARE(offsets, (QList<qsizetype>{0, 4, 5}));
        QCOMPARE(delta.find(4)->index, qsizetype(1));
        // The document is 6 units long, so 5 is the last offset that lies inside an insert.
        QVERIFY(!delta.find(6));
        // The new text replaces the embed but is not merged with the text before it, which is why
        // the list ends with four inserts below.
        QVERIFY(delta.replaceAt(4, QuillOp::text(u"x"_s)));
        QCOMPARE(delta.plainText(), u"a😀bx\n"_s);

        // Offset 2 falls between the two halves of the emoji: the split moves before it.
        QCOMPARE(delta.splitText(0, 2), qsizetype(1));
        QCOMPARE(delta.ops()[0].text(), u"a"_s);
        QCOMPARE(delta.ops()[1].text(), u"😀b"_s);
        // Splitting at 0 would leave an empty first half, so nothing is split and the index comes
        // back unchanged.
        QCOMPARE(delta.splitText(1, 0), qsizetype(1));
        QCOMPARE(delta.size(), qsizetype(4));
    }

    void blockEmbedKeysInOrder()
    {
        QCOMPARE(quill_embed_keys::kBlockEmbedKeys.front(), "pelorand-details"_L1);
        QCOMPARE(quill_embed_keys::kBlockEmbedKeys.back(), "divider"_L1);
        QVERIFY(quill_embed_keys::isBlockEmbedKey(u"pelorand-vote-placeholder"));
        QVERIFY(!quill_embed_keys::isBlockEmbedKey(u"image"));
    }
};

QTEST_GUILESS_MAIN(TestQuillDelta)
#include "test_quill_delta.moc"
