/*
 * Checks the web-editor HTML that ContentExportService writes, comparing whole strings so that a
 * changed attribute, space or newline fails. One pair of slots runs stored documents through
 * HtmlExportService normalization and exports each in both the thread and the reply settings. The
 * other pair builds a document from a short markup string and exports it in one setting, with a
 * row for each rule or edge case. The two settings differ in how blocks are joined and how a poll
 * is written, so a rule that depends on them is shown in both.
 */
#include "services/composer/content_export_service.h"
#include "services/composer/html_export_service.h"
#include "support/composer_normalized_markup.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kDocumentDirectory = u":/test-composer/documents/"_s;

// A missing resource aborts the run through qFatal, so callers get text without checking for
// failure. Newlines at the end of the file are removed, because stored files may end in one while
// the exporter's output is compared exactly.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("Missing test data %s", qPrintable(path));
    }
    QString text = QString::fromUtf8(file.readAll());
    while (text.endsWith(u'\n')) {
        text.chop(1);
    }
    return text;
}

// The opening tags below have no closing tag, so rows add their own </span>, which lets them nest
// one tag inside another.
const QString kBold =
    u"<span data-type=\"bold\" style=\"font-weight:bolder\" class=\"slate-bold\">"_s;
const QString kRed = u"<span data-type=\"color\" data-value=\"#FF0000\" style=\"color:#FF0000;\" "
                     "class=\"slate-fontColor\" data-color=\"#FF0000\">"_s;
const QString kYellowBackground =
    u"<span data-type=\"background-color\" data-value=\"#FFFF00\" "
    "style=\"background-color:#FFFF00;\" class=\"slate-backgroundColor\" "
    "data-background-color=\"#FFFF00\">"_s;
// The choices are in the node's data only to show that the export leaves them out: both poll rows
// expect just the id 12.
const QString kPoll12 = u"<div data-vizu-node=\"vote\" data-vote-id=\"12\" "
                        "data-vizu-data=\"{&quot;choices&quot;:[&quot;a&quot;,&quot;b&quot;]}\">"
                        "</div>"_s;

} // namespace

class TestContentExportService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every fixture document, normalized as the publisher does, in the thread and the reply
    // settings: tests/data/composer/documents/<name>.web.html and <name>.reply.html.
    void fixtureDocuments_data()
    {
        QTest::addColumn<QString>("delta");
        QTest::addColumn<QString>("thread");
        QTest::addColumn<QString>("reply");
        // The list of inputs comes from the resource folder, so adding a document needs no change
        // here, but its .web.html and .reply.html must be added too or readText aborts.
        const auto names = QDir(kDocumentDirectory).entryList({u"*.json"_s}, QDir::Files);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            // Cuts the five characters of ".json", so "a.json" gives the stem "a" and the expected
            // files "a.web.html" and "a.reply.html".
            const QString stem = kDocumentDirectory + name.chopped(5);
            QTest::newRow(qPrintable(name))
                << readText(stem + u".json"_s) << readText(stem + u".web.html"_s)
                << readText(stem + u".reply.html"_s);
        }
    }

    void fixtureDocuments()
    {
        QFETCH(QString, delta);
        QFETCH(QString, thread);
        QFETCH(QString, reply);
        // The number is the vote id handed to normalization, so expected files that show a poll
        // depend on it.
        const auto document = HtmlExportService().buildNormalizedRichTextDocument(
            QuillDelta::fromJsonString(delta), 7880021);
        const ContentExportService service;
        QCOMPARE(service.exportDocument(document), thread);
        QCOMPARE(service.exportDocument(document, ContentExportService::replyOptions()), reply);
    }

    void rules_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<bool>("reply");
        QTest::addColumn<QString>("expected");
        // Fixes the column order for the table: name, markup, whether the reply setting is used,
        // expected HTML.
        const auto row = [](const char* name, const QString& markup, bool reply,
                            const QString& expected) {
            QTest::newRow(name) << markup << reply << expected;
        };
        row("empty document", QString(), false, QString());
        // Whitespace between blocks must not become a paragraph; the next row shows that text with
        // a visible character does, and keeps its outer spaces.
        row("blank text nodes only", u" \n\t "_s, true, QString());
        row("top-level text", u" a "_s, false, u"<p> a </p>"_s);
        // The reply setting puts a newline between blocks that wrote something. The section writes
        // nothing, so one newline is expected rather than two, yet it still keeps a and b from
        // merging into one paragraph.
        row("no separator around a block that writes nothing",
            u"<p>a</p><section><span></span></section><p>b</p>"_s, true, u"<p>a</p>\n<p>b</p>"_s);
        row("thread setting keeps paragraphs apart", u"<p>a</p><p>b</p>"_s, false,
            u"<p>a</p><p>b</p>"_s);
        // In the reply setting neighbouring plain paragraphs become one, joined by a newline, and
        // inline formats survive the merge.
        row("two paragraphs merge", u"<p>a</p><p><strong>b</strong></p>"_s, true,
            u"<p>a\n"_s + kBold + u"b</span></p>"_s);
        // The empty third paragraph still counts as a line: a, newline, b, newline, nothing, which
        // is why the text ends in a newline.
        row("three paragraphs merge", u"<p>a</p><p>b</p><p></p>"_s, true, u"<p>a\nb\n</p>"_s);
        // Alignment is written as a span around the paragraph, so merging b into it would centre b
        // as well.
        row("a centred paragraph stays apart", u"<p style=\"text-align: center\">a</p><p>b</p>"_s,
            true,
            u"<span data-type=\"text-align\" data-value=\"center\" class=\"slate-align-center\" "
            "style=\"text-align:center\"><p>a</p></span>\n<p>b</p>"_s);
        // Merging works within each container: x and y join inside their item, while a and b stay
        // apart because the list lies between them.
        row("a list between paragraphs; paragraphs of an item merge",
            u"<p>a</p><ul><li><p>x</p><p>y</p></li></ul><p>b</p>"_s, true,
            u"<p>a</p>\n<ul class=\"slate-ul\"><li class=\"slate-li\"><p>x\ny</p></li></ul>\n"
            "<p>b</p>"_s);
        row("an image between paragraphs",
            u"<p>a</p><div data-vizu-node=\"image\"><img src=\"https://p.test/1.png\"></div>"
            "<p>b</p>"_s,
            true,
            u"<p>a</p>\n<div class=\"slate-image\" style=\"margin:0 auto\"><img "
            "data-origin=\"https://p.test/1.png\" src=\"https://p.test/1.png\" /></div>\n"
            "<p>b</p>"_s);
        // The style is parsed by property, with spaces around the value ignored and the colour on
        // a paragraph dropped. Right alignment has its own data-type, "text-right", where centring
        // uses "text-align".
        row("right alignment", u"<p style=\"color: red; text-align: right \">a</p>"_s, false,
            u"<span data-type=\"text-right\" data-value=\"right\" class=\"slate-align-right\" "
            "style=\"text-align:right\"><p>a</p></span>"_s);
        // Levels 1 and 2 carry a class and a fixed style, while levels 3 and 6 are written as bare
        // tags. An aligned heading gets the same outer span as a paragraph.
        row("headings", u"<h1>a</h1><h2>b</h2><h3 style=\"text-align:center\">c</h3><h6>d</h6>"_s,
            false,
            u"<h1 class=\"slate-h1\" style=\"font-weight:bolder;margin-top:28px;margin-bottom:0;"
            "font-size:20px\">a</h1><h2 class=\"slate-h2\" style=\"font-weight:bold;"
            "margin-top:20px;margin-bottom:0;font-size:18px\">b</h2><span "
            "data-type=\"text-align\" data-value=\"center\" class=\"slate-align-center\" "
            "style=\"text-align:center\"><h3>c</h3></span><h6>d</h6>"_s);
        row("poll in a thread", kPoll12, false, u"<p>[vote]12[/vote]</p>"_s);
        row("poll in a reply", kPoll12, true,
            u"<span data-type=\"vote\" data-vote-id=\"12\"></span>"_s);
        // An item without content, or with only a space, still gets an empty paragraph. The start
        // number 3 does not reach the output.
        row("empty list item; ordered start not written",
            u"<ol start=\"3\" data-vizu-node=\"ol\"><li></li><li> </li></ol>"_s, false,
            u"<ol class=\"slate-ol\"><li class=\"slate-li\"><p></p></li><li class=\"slate-li\">"
            "<p></p></li></ol>"_s);
        // A child of the list that is not an item is written in place, without being wrapped in an
        // item.
        row("nested list, list child that is no item",
            u"<ul><li><p>a</p><ul><li><p>b</p></li></ul></li><p>c</p></ul>"_s, false,
            u"<ul class=\"slate-ul\"><li class=\"slate-li\"><p>a</p><ul class=\"slate-ul\"><li "
            "class=\"slate-li\"><p>b</p></li></ul></li><p>c</p></ul>"_s);
        // A body is required in the output, so an empty paragraph stands in when the note has only
        // a summary.
        row("note without body", u"<details><summary>s <em>t</em></summary></details>"_s, false,
            u"<details><summary>s <span data-type=\"italic\" style=\"font-style:italic\" "
            "class=\"slate-italic\">t</span></summary><p></p></details>"_s);
        // The summary is moved to the front wherever it stood. Loose text x becomes its own
        // paragraph and is not joined with b.
        row("open note, summary after the body",
            u"<details open=\"\">x<p>b</p><summary>late</summary></details>"_s, false,
            u"<details open><summary>late</summary><p>x</p><p>b</p></details>"_s);
        row("note without any summary", u"<details><p>b</p></details>"_s, false,
            u"<details><summary></summary><p>b</p></details>"_s);
        row("link title from its attribute",
            u"<p><a href=\"https://a.test/\" title=\" T \" target=\"_blank\">x</a></p>"_s, false,
            u"<p><a data-type=\"link\" data-name=\"T\" target=\"_blank\" "
            "href=\"https://a.test/\">x</a></p>"_s);
        // Without a title attribute the name comes from the link's text, with br read as a newline
        // and the ends trimmed: " a", newline, "b " gives "a", newline, "b". The visible text
        // keeps its spaces, and only the address is trimmed.
        row("link title from its text, empty target dropped",
            u"<p><a href=\" https://a.test/ \" target=\" \"> a<br><u>b</u> </a></p>"_s, false,
            u"<p><a data-type=\"link\" data-name=\"a\nb\" href=\"https://a.test/\"> a<br><span "
            "data-type=\"underline\" style=\"text-decoration:underline\" "
            "class=\"slate-underline\">b</span> </a></p>"_s);
        // An attribute that is present but empty still wins over the text, so the name is empty
        // and not x.
        row("empty title attribute", u"<p><a href=\"h\" title=\"\">x</a></p>"_s, false,
            u"<p><a data-type=\"link\" data-name=\"\" href=\"h\">x</a></p>"_s);
        // A blank address removes the anchor but not its content, which keeps its strikethrough.
        row("link without address", u"<p><a href=\" \"><s>x</s></a></p>"_s, false,
            u"<p><span data-type=\"strikethrough\" style=\"text-decoration:line-through\" "
            "class=\"slate-strikethrough\">x</span></p>"_s);
        // A card link is a block of its own, so unlike the plain link in the next row it gets no
        // paragraph around it.
        row("card link stands alone",
            u"<a href=\"https://a.test/t\" target=\"_blank\" title=\"卡\" "
            "data-vizu-node=\"cardLink\">卡</a>"_s,
            false,
            u"<a data-type=\"card-link\" data-name=\"卡\" target=\"_blank\" "
            "href=\"https://a.test/t\">卡</a>"_s);
        row("plain link at block level is wrapped",
            u"<a href=\"https://a.test/\" data-vizu-node=\"link\">x</a>"_s, false,
            u"<p><a data-type=\"link\" data-name=\"x\" href=\"https://a.test/\">x</a></p>"_s);
        // An address is enough to write an anchor even when it has no text; the anchor with
        // neither leaves no trace in the paragraph.
        row("anchors at block level with and without address", u"<a href=\"h\"></a><a></a>"_s,
            false, u"<p><a data-type=\"link\" data-name=\"\" href=\"h\"></a></p>"_s);
        row("adjacent bold nodes merge", u"<p><strong>a</strong><strong>b</strong></p>"_s, false,
            u"<p>"_s + kBold + u"ab</span></p>"_s);
        row("plain text keeps bold spans apart", u"<p><strong>a</strong>-<strong>b</strong></p>"_s,
            false, u"<p>"_s + kBold + u"a</span>-"_s + kBold + u"b</span></p>"_s);
        // The two colour spans become one, and within it the two bold runs become one, so c
        // follows as coloured text that is not bold.
        row("bold inside colour; equal colours merge",
            u"<p><span style=\"color: #FF0000\"><strong>a</strong></span><span "
            "style=\"color:#FF0000\"><strong>b</strong>c</span></p>"_s,
            false, u"<p>"_s + kRed + kBold + u"ab</span>c</span></p>"_s);
        // When one span has both properties, colour is the outer tag. A span without formats adds
        // no tag, and a coloured span without text writes nothing.
        row("colour outside background",
            u"<p><span style=\"background-color: #FFFF00; color: #FF0000\">a</span><span "
            "style=\"background-color: #FFFF00\">b</span><span>c</span><span "
            "style=\"color: #FF0000\"></span></p>"_s,
            false,
            u"<p>"_s + kRed + kYellowBackground + u"a</span></span>"_s + kYellowBackground +
                u"b</span>c</p>"_s);
        // Quotes are escaped in attribute values but left as they are in text, while angle
        // brackets and ampersands are escaped in text too.
        row("escaping in text and attributes",
            u"<p><a href=\"https://a.test/?a=1&amp;b=2\" title=\"&quot;q&quot; 'a' &lt;\">"
            "&lt;&gt;&amp; \"q\" 'a'</a></p>"_s,
            false,
            u"<p><a data-type=\"link\" data-name=\"&quot;q&quot; &#39;a&#39; &lt;\" "
            "href=\"https://a.test/?a=1&amp;b=2\">&lt;&gt;&amp; \"q\" 'a'</a></p>"_s);
        // The trimmed address is written twice, as data-origin and as src, with its quote escaped
        // again. The alt text is not written.
        row("image at block level", u"<img src=\" https://p.test/&quot;.png \" alt=\"x\">"_s, false,
            u"<div class=\"slate-image\" style=\"margin:0 auto\"><img "
            "data-origin=\"https://p.test/&quot;.png\" src=\"https://p.test/&quot;.png\" />"
            "</div>"_s);
        // A blank source and a missing one count alike, and the box leaves no empty wrapper
        // behind.
        row("image box without a source falls through",
            u"<div data-vizu-node=\"image\"><img src=\" \"><img></div>"_s, false, QString());
        row("image inside inline content disappears",
            u"<p>a<img src=\"https://p.test/1.png\">b</p>"_s, false, u"<p>ab</p>"_s);
        // The trimmed poster goes to data-cover, an attribute left out entirely when there is no
        // poster. The controls attribute is not carried over.
        row("video with and without poster",
            u"<video src=\"https://v.test/1.mp4\" poster=\" https://p.test/c.png \" "
            "controls=\"\"></video><div data-vizu-node=\"video\"><video "
            "src=\"https://v.test/2.mp4\"></video></div>"_s,
            false,
            u"<div class=\"slate-video\" style=\"margin:0 auto\"><video "
            "data-origin=\"https://v.test/1.mp4\" data-cover=\"https://p.test/c.png\" "
            "src=\"https://v.test/1.mp4\"></video></div><div class=\"slate-video\" "
            "style=\"margin:0 auto\"><video data-origin=\"https://v.test/2.mp4\" "
            "src=\"https://v.test/2.mp4\"></video></div>"_s);
        row("video without address writes nothing", u"<video src=\" \"></video>"_s, false,
            QString());
        row("divider", u"<hr data-vizu-node=\"hr\">"_s, false,
            u"<div class=\"slate-divider slate-hr\"><hr "
            "style=\"background-color:#D9D9D9;height:1px;border:none\" /></div>"_s);
        row("dice in an item and a note",
            u"<ul><li><dice version=\"1\" count=\"1\" faces=\"6\"></dice></li></ul><details>"
            "<summary>s</summary><dice version=\"1\" count=\"2\" faces=\"6\" results=\"1,2\" "
            "sum=\"3\"></dice></details>"_s,
            false,
            u"<ul class=\"slate-ul\"><li class=\"slate-li\"><dice version=\"1\" count=\"1\" "
            "faces=\"6\"></dice></li></ul><details><summary>s</summary><dice version=\"1\" "
            "count=\"2\" faces=\"6\" results=\"1,2\" sum=\"3\"></dice></details>"_s);
        // The pre yields a block from its em child, so b appears without an italic span and the br
        // beside it is lost. The div's children yield no block, so its content is written inline
        // and the br survives.
        row("other element: blocks, else inline content in a paragraph",
            u"<blockquote><p>a</p></blockquote><pre><em>b</em><br></pre><div><br><em></em></div>"_s,
            false, u"<p>a</p><p>b</p><p><br></p>"_s);
    }

    void rules()
    {
        QFETCH(QString, markup);
        QFETCH(bool, reply);
        QFETCH(QString, expected);
        const ContentExportService service;
        const auto document = composerNormalizedMarkup(markup);
        // The call without options stands for the thread setting, so these rows also pin the
        // default.
        const QString html =
            reply ? service.exportDocument(document, ContentExportService::replyOptions())
                  : service.exportDocument(document);
        QCOMPARE(html, expected);
    }
};

QTEST_GUILESS_MAIN(TestContentExportService)
#include "test_content_export_service.moc"
