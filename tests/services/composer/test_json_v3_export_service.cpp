/*
 * Checks the JSON v3 form of normalized documents along two paths. fixtureDocuments takes stored
 * deltas through HtmlExportService, as a save would, and compares with the stored result. rules
 * starts from HTML markup instead, normalizes it with a test helper and compares the dumped JSON
 * as text, so spacing and key order in the expected strings count. The small builders doc,
 * paragraph and text put those strings together.
 */
#include "services/composer/html_export_service.h"
#include "services/composer/json_v3_export_service.h"
#include "support/composer_normalized_markup.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kDocumentDirectory = u":/test-composer/documents/"_s;

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // qFatal ends the whole test program, so a missing fixture does not just fail its own row.
        qFatal("Missing test data %s", qPrintable(path));
    }
    QString text = QString::fromUtf8(file.readAll());
    // Trailing line breaks are removed in full, since an editor may add one to the data files.
    while (text.endsWith(u'\n')) {
        text.chop(1);
    }
    return text;
}

QString exported(const QString& markup)
{
    return json::dumpToString(
        JsonV3ExportService().exportDocumentMap(composerNormalizedMarkup(markup)));
}

// The document's content list of one block node.
QString doc(const QString& content)
{
    // Callers supply the commas between nodes. Without nodes the content key stays, as an empty
    // list.
    return u"{\"type\":\"doc\",\"content\":["_s + content + u"]}"_s;
}

// textAlign is written even when empty, but content is left out when there is none, the reverse of
// doc.
QString paragraph(const QString& content, const QString& align = QString())
{
    return u"{\"type\":\"paragraph\",\"attrs\":{\"textAlign\":\""_s + align + u"\"}"_s +
           (content.isEmpty() ? QString() : u",\"content\":["_s + content + u"]"_s) + u"}"_s;
}

// The marks key comes before text and is absent without marks. The value is not escaped here, so
// callers must pass text already escaped for JSON.
QString text(const QString& value, const QString& marks = QString())
{
    return u"{\"type\":\"text\","_s +
           (marks.isEmpty() ? QString() : u"\"marks\":["_s + marks + u"],"_s) + u"\"text\":\""_s +
           value + u"\"}"_s;
}

const QString kBold = u"{\"type\":\"bold\"}"_s;
const QString kItalic = u"{\"type\":\"italic\"}"_s;

} // namespace

class TestJsonV3ExportService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every fixture document, normalized as the publisher does:
    // tests/data/composer/documents/<name>.jsonv3.
    void fixtureDocuments_data()
    {
        QTest::addColumn<QString>("delta");
        QTest::addColumn<QString>("expected");
        // The pattern covers the whole file name, so the .jsonv3 files are not listed.
        const auto names = QDir(kDocumentDirectory).entryList({u"*.json"_s}, QDir::Files);
        // Without this check an empty folder would give a table with no rows and nothing would be
        // compared.
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            // Cuts the five characters of .json, so both files of a pair share the stem.
            const QString stem = kDocumentDirectory + name.chopped(5);
            QTest::newRow(qPrintable(name))
                << readText(stem + u".json"_s) << readText(stem + u".jsonv3"_s);
        }
    }

    void fixtureDocuments()
    {
        QFETCH(QString, delta);
        QFETCH(QString, expected);
        // Passing a poll id gives polls their published form instead of the preview note.
        const auto document = HtmlExportService().buildNormalizedRichTextDocument(
            QuillDelta::fromJsonString(delta), 7880021);
        // The expected file is parsed and dumped again so that its own line breaks and indentation
        // do not matter.
        QCOMPARE(json::dumpToString(JsonV3ExportService().exportDocumentMap(document)),
                 json::dumpToString(json::parse(expected.toUtf8())));
    }

    void rules_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const QString& markup, const QString& expected) {
            QTest::newRow(name) << markup << expected;
        };
        row("empty document", QString(), u"{\"type\":\"doc\",\"content\":[]}"_s);
        // Blank text at the top level makes no paragraph, while in the next row text with content
        // keeps its outer spaces.
        row("blank top-level text", u" \n "_s, doc(QString()));
        row("top-level text keeps its spaces", u" a "_s, doc(paragraph(text(u" a "_s))));
        // Of the style, just the alignment is carried over; the colour on the paragraph is
        // dropped.
        row("empty paragraph; centred paragraph",
            u"<p></p><p style=\"color: red; text-align: center\">a</p>"_s,
            doc(paragraph(QString()) + u","_s + paragraph(text(u"a"_s), u"center"_s)));
        // Marks follow the nesting from the outside in and are not sorted, so a and b list the
        // same two marks in opposite order.
        row("marks in the order entered",
            u"<p><strong><em>a</em></strong><em><strong>b</strong></em></p>"_s,
            doc(paragraph(text(u"a"_s, kBold + u","_s + kItalic) + u","_s +
                          text(u"b"_s, kItalic + u","_s + kBold))));
        // Two bold neighbours become one text node, ab, while c stays separate because its marks
        // differ.
        row("sibling marks merge, other marks stay apart",
            u"<p><strong>a</strong><strong>b</strong>c<br>d</p>"_s,
            doc(paragraph(text(u"ab"_s, kBold) + u","_s + text(u"c"_s) +
                          u",{\"type\":\"hardBreak\"},"_s + text(u"d"_s))));
        // Both colours share one textStyle mark, with null for the one not set. A span without
        // style adds no mark, and the empty s element leaves no node.
        row("text style marks",
            u"<p><span style=\"color: #E53935\">a</span><span style=\"background-color: "
            "#FFF59D; color: #000000\"><u>b</u></span><span>c</span><s></s></p>"_s,
            doc(paragraph(
                text(u"a"_s, u"{\"type\":\"textStyle\",\"attrs\":{\"fontColor\":\"#E53935\","
                             "\"backgroundColor\":null}}"_s) +
                u","_s +
                text(u"b"_s, u"{\"type\":\"textStyle\",\"attrs\":{\"fontColor\":\"#000000\","
                             "\"backgroundColor\":\"#FFF59D\"}},{\"type\":\"underline\"}"_s) +
                u","_s + text(u"c"_s))));
        // A blank address leaves ordinary bold text. Real links are nodes without marks: a missing
        // title is taken from the trimmed link text, with br as a line break, but a title given as
        // empty stays empty.
        row("links inline",
            u"<p><strong><a href=\" \">a</a><a href=\"https://a.test/\"> b<br>c </a><a "
            "href=\"h\" title=\"\" target=\"_self\">d</a></strong></p>"_s,
            doc(paragraph(text(u"a"_s, kBold) +
                          u",{\"type\":\"link\",\"attrs\":{\"href\":\"https://a.test/\","
                          "\"target\":\"_blank\",\"title\":\"b\\nc\"}},{\"type\":\"link\","
                          "\"attrs\":{\"href\":\"h\",\"target\":\"_self\",\"title\":\"\"}}"_s)));
        // A card link is a block of its own. A plain link needs a paragraph around it, and an
        // anchor without an address is just text.
        row("links at block level",
            u"<a href=\"https://a.test/t\" data-vizu-node=\"cardLink\">卡</a><a "
            "href=\"https://a.test/\">x</a><a>y</a>"_s,
            doc(u"{\"type\":\"cardLink\",\"attrs\":{\"href\":\"https://a.test/t\",\"target\":"
                "\"_blank\",\"title\":\"卡\"}},"_s +
                paragraph(u"{\"type\":\"link\",\"attrs\":{\"href\":\"https://a.test/\","
                          "\"target\":\"_blank\",\"title\":\"x\"}}"_s) +
                u","_s + paragraph(text(u"y"_s))));
        // The start is trimmed and may be negative; x is not a number and falls back to 1. Content
        // that is not a list item is dropped, so the second list is empty.
        row("ordered list starts",
            u"<ol start=\" 3 \"><li><p>a</p></li></ol><ol start=\"x\"><p>no item</p></ol><ol "
            "start=\"-2\"></ol>"_s,
            doc(u"{\"type\":\"ol\",\"attrs\":{\"start\":3},\"content\":[{\"type\":\"li\","
                "\"content\":["_s +
                paragraph(text(u"a"_s)) +
                u"]}]},{\"type\":\"ol\",\"attrs\":{\"start\":1},\"content\":[]},{\"type\":\"ol\","
                "\"attrs\":{\"start\":-2},\"content\":[]}"_s));
        // An item holding only spaces still gets one empty paragraph, and a stray item is kept as
        // a top-level li node.
        row("item of spaces; item outside a list", u"<ul><li> </li></ul><li>a</li>"_s,
            doc(u"{\"type\":\"ul\",\"content\":[{\"type\":\"li\",\"content\":["_s +
                paragraph(QString()) + u"]}]},{\"type\":\"li\",\"content\":["_s +
                paragraph(text(u"a"_s)) + u"]}"_s));
        // The summary is flattened to trimmed plain text, so the bold t loses its mark. A note
        // without a body has no content key.
        row("notes",
            u"<details open=\"\"><p>a</p></details><details><summary> s <b>t</b></summary>"
            "</details>"_s,
            doc(u"{\"type\":\"details\",\"attrs\":{\"summary\":\"\",\"open\":true},\"content\":["_s +
                paragraph(text(u"a"_s)) +
                u"]},{\"type\":\"details\",\"attrs\":{\"summary\":\"s t\",\"open\":false}}"_s));
        // An image with a blank source is dropped together with its wrapper, and an image inside a
        // paragraph is dropped while the text stays.
        row("images",
            u"<img src=\" https://p.test/1.png \"><div data-vizu-node=\"image\"><img src=\" \">"
            "</div><p>a<img src=\"https://p.test/2.png\"></p>"_s,
            doc(u"{\"type\":\"image\",\"attrs\":{\"src\":\"https://p.test/1.png\"}},"_s +
                paragraph(text(u"a"_s))));
        // The wrapping div makes no difference. The controls value is copied as it stands, poster
        // appears when given, and a video without a source is left out.
        row("videos",
            u"<video src=\"https://v.test/1.mp4\" controls=\"\"></video><div "
            "data-vizu-node=\"video\"><video src=\"https://v.test/2.mp4\" controls=\"x\" "
            "poster=\" https://p.test/c.png \"></video></div><video></video>"_s,
            doc(u"{\"type\":\"video\",\"attrs\":{\"src\":\"https://v.test/1.mp4\",\"controls\":"
                "\"\"}},{\"type\":\"video\",\"attrs\":{\"src\":\"https://v.test/2.mp4\","
                "\"controls\":\"x\",\"poster\":\"https://p.test/c.png\"}}"_s));
        // The poll data is unpacked into separate attributes and the id becomes a number. Dice
        // have no node type here, so their tag is written out as the text of a paragraph.
        row("poll, divider and dice",
            u"<div data-vizu-node=\"vote\" data-vote-id=\"12\" data-vizu-data=\"{&quot;choices"
            "&quot;:[&quot;a&quot;,&quot;b&quot;],&quot;limit&quot;:2,&quot;title&quot;:"
            "&quot;t&quot;,&quot;type&quot;:&quot;checkbox&quot;}\"></div><hr><dice "
            "version=\"1\" count=\"2\" faces=\"6\" results=\"1,2\" sum=\"3\"></dice>"_s,
            doc(u"{\"type\":\"vote\",\"attrs\":{\"voteId\":12,\"limit\":2,\"title\":\"t\","
                "\"type\":\"checkbox\",\"choices\":[\"a\",\"b\"],\"data-vizu-data\":null}},"
                "{\"type\":\"hr\"},"_s +
                paragraph(text(u"<dice version=\\\"1\\\" count=\\\"2\\\" faces=\\\"6\\\" "
                               "results=\\\"1,2\\\" sum=\\\"3\\\"></dice>"_s))));
        // The blockquote gives way to the heading inside it. A div with inline content becomes a
        // paragraph, even for a lone br, and an empty section leaves nothing.
        row("other elements: blocks, else inline content",
            u"<blockquote><h3 style=\"text-align:right\">h</h3></blockquote><div><em>a</em>"
            "</div><div><br></div><section></section>"_s,
            doc(u"{\"type\":\"heading\",\"attrs\":{\"textAlign\":\"right\",\"level\":3},"
                "\"content\":["_s +
                text(u"h"_s) + u"]},"_s + paragraph(text(u"a"_s)) + u","_s +
                paragraph(u"{\"type\":\"hardBreak\"}"_s)));
    }

    void rules()
    {
        QFETCH(QString, markup);
        QFETCH(QString, expected);
        QCOMPARE(exported(markup), expected);
    }
};

QTEST_GUILESS_MAIN(TestJsonV3ExportService)
#include "test_json_v3_export_service.moc"
