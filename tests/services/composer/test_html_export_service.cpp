/*
 * Checks how Quill deltas become post HTML, one table row per case. A row holds a delta string, a
 * vote id and the expected HTML, and deltaToPostHtml parses the delta, builds the normalized
 * document and compares its HTML. It then normalizes that HTML again and requires the same text,
 * so each expected string must also be a fixed point of the normalizer. Rows marked kFails expect
 * a DecodeError instead. embedLine and document assemble the delta text for rows with block
 * embeds.
 */
#include "models/composer/embed_json.h"
#include "services/composer/html_export_service.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A block embed operation followed by its line break.
QString embedLine(const QString& key, const QString& value)
{
    // The payload is stored as a string, so an embed whose value is JSON carries it as text inside
    // the outer JSON, and dumping adds the second level of escaping.
    Json op = Json::object();
    op["insert"][json::toStd(key)] = json::toStd(value);
    // The result is two array elements without brackets, such as
    // {"insert":{"divider":"hr"}},{"insert":"\n"}; it needs document() around it.
    return json::dumpToString(op) + u",{\"insert\":\"\\n\"}"_s;
}

// Adds the brackets but no commas, so callers put one between neighbouring operations themselves.
QString document(const QString& ops)
{
    return u"["_s + ops + u"]"_s;
}

// Stands in the HTML column for rows where building the document must throw.
const QString kFails = u"<fails>"_s;

} // namespace

class TestHtmlExportService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deltaToPostHtml_data()
    {
        QTest::addColumn<QString>("delta");
        QTest::addColumn<int>("voteId");
        QTest::addColumn<QString>("postHtml");

        // A null QString compares equal to an empty one.
        QTest::newRow("empty document") << u"[]"_s << 0 << QString();
        QTest::newRow("one line break") << u"[{\"insert\":\"\\n\"}]"_s << 0 << u"<p></p>"_s;
        // Three line breaks end three lines, so the blank line in the middle becomes its own empty
        // paragraph.
        QTest::newRow("lines stay apart")
            << u"[{\"insert\":\"a\\n\\nb\\n\"}]"_s << 0 << u"<p>a</p><p></p><p>b</p>"_s;
        // The break that follows the divider is not swallowed: it leaves an empty paragraph before
        // b.
        QTest::newRow("divider between lines")
            << document(u"{\"insert\":\"a\\n\"},"_s + embedLine(u"divider"_s, u"hr"_s) +
                        u",{\"insert\":\"b\\n\"}"_s)
            << 0 << u"<p>a</p><hr data-vizu-node=\"hr\"><p></p><p>b</p>"_s;
        // Nesting is strong, em, s from the outside in, and the colour span sits inside the link.
        // The short colour #f00 is widened to #FF0000, while rgb() passes through. Code and
        // superscript have no output, and a colour value with further CSS behind it is dropped
        // whole, leaving n plain.
        QTest::newRow("marks")
            << u"[{\"insert\":\"b\",\"attributes\":{\"bold\":true,\"italic\":true,\"strike\":true}}"
               u","
               "{\"insert\":\"l\",\"attributes\":{\"link\":\"https://x.test/?a=1&b=2\","
               "\"color\":\"#f00\",\"background\":\"rgb(1, 2, 3)\"}},{\"insert\":\"c\","
               "\"attributes\":{\"code\":true,\"script\":\"super\",\"underline\":true}},"
               "{\"insert\":\"n\",\"attributes\":{\"color\":\"red;position:fixed\"}},"
               "{\"insert\":\"\\n\"}]"_s
            << 0
            << u"<p><strong><em><s>b</s></em></strong><a href=\"https://x.test/?a=1&amp;b=2\" "
               "target=\"_blank\" title=\"l\" data-vizu-node=\"link\"><span style=\"color: "
               "#FF0000; "
               "background-color: rgb(1, 2, 3)\">l</span></a><u>c</u>n</p>"_s;
        // Eight digits lose their first two, which Qt reads as alpha: #FF000080 becomes #000080. A
        // named colour keeps its spelling.
        QTest::newRow("eight-digit and named colours")
            << u"[{\"insert\":\"x\",\"attributes\":{\"color\":\"#FF000080\"}},{\"insert\":\"y\","
               "\"attributes\":{\"color\":\"Teal\",\"background\":\"#000\"}},{\"insert\":\"\\n\"}]"_s
            << 0
            << u"<p><span style=\"color: #000080\">x</span><span style=\"color: Teal; "
               "background-color: #000000\">y</span></p>"_s;
        // Line formats sit on the break that ends the line. Neighbouring headers do not merge, and
        // indent and direction are dropped.
        QTest::newRow("headers, one element per line, aligned")
            << u"[{\"insert\":\"a\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":1}},"
               "{\"insert\":\"b\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":1,"
               "\"align\":\"center\"}},{\"insert\":\"c\"},{\"insert\":\"\\n\",\"attributes\":"
               "{\"align\":\"justify\",\"indent\":2,\"direction\":\"rtl\"}}]"_s
            << 0
            << u"<h1>a</h1><h1 style=\"text-align: center\">b</h1>"
               "<p style=\"text-align: justify\">c</p>"_s;
        // Quote and code formats are lost and both lines become ordinary paragraphs, with the text
        // escaped.
        QTest::newRow("quote and code lines")
            << u"[{\"insert\":\"q\"},{\"insert\":\"\\n\",\"attributes\":{\"blockquote\":true}},"
               "{\"insert\":\"<x>\"},{\"insert\":\"\\n\",\"attributes\":{\"code-block\":\"plain\"}}]"_s
            << 0 << u"<p>q</p><p>&lt;x&gt;</p>"_s;
        // Items b and c have indent 1, so they share one list inside the item of a; d returns to
        // the outer list. The change to ordered closes that list and opens a new one, where a
        // break without text still makes an item with an empty paragraph.
        QTest::newRow("nested lists and a change of type")
            << u"[{\"insert\":\"a\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"bullet\"}},"
               "{\"insert\":\"b\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"bullet\","
               "\"indent\":1}},{\"insert\":\"c\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":"
               "\"bullet\",\"indent\":1}},{\"insert\":\"d\"},{\"insert\":\"\\n\",\"attributes\":"
               "{\"list\":\"bullet\"}},{\"insert\":\"e\"},{\"insert\":\"\\n\",\"attributes\":"
               "{\"list\":\"ordered\"}},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"ordered\"}}]"_s
            << 0
            << u"<ul data-vizu-node=\"ul\"><li><p>a</p><ul data-vizu-node=\"ul\"><li><p>b</p></li>"
               "<li><p>c</p></li></ul></li><li><p>d</p></li></ul><ol data-vizu-node=\"ol\"><li>"
               "<p>e</p></li><li><p></p></li></ol>"_s;
        // The results array is joined with commas. Dice that end the document leave no empty
        // paragraph for their break, unlike the divider above.
        QTest::newRow("rolled dice at the end")
            << document(embedLine(u"pelorand-dice"_s,
                                  u"{\"count\":2,\"faces\":6,\"results\":[3,5],\"sum\":8}"_s))
            << 0
            << u"<dice version=\"1\" count=\"2\" faces=\"6\" results=\"3,5\" sum=\"8\"></dice>"_s;
        // Missing values default to one die with six faces, and results and sum are left out. With
        // text after the dice, their break does show as an empty paragraph.
        QTest::newRow("unrolled dice before text")
            << document(embedLine(u"pelorand-dice"_s, u"{}"_s) + u",{\"insert\":\"t\\n\"}"_s) << 0
            << u"<dice version=\"1\" count=\"1\" faces=\"6\"></dice><p></p><p>t</p>"_s;
        // Title and address are trimmed, and a blank target becomes _blank. Quotes are escaped in
        // the attribute but not in the text.
        QTest::newRow("card link")
            << document(embedLine(u"pelorand-card-link"_s,
                                  u"{\"title\":\" A \\\"q\\\" & b \",\"href\":\" https://www.vizu."
                                  "test/t/1 \",\"target\":\" \"}"_s))
            << 0
            << u"<a href=\"https://www.vizu.test/t/1\" target=\"_blank\" title=\"A &quot;q&quot; "
               "&amp; b\" data-vizu-node=\"cardLink\">A \"q\" &amp; b</a>"_s;
        // The address serves as both title and text. Unlike dice, a card link leaves no empty
        // paragraph before the text that follows.
        QTest::newRow("card link without title, then text")
            << document(embedLine(u"pelorand-card-link"_s, u"{\"href\":\"https://h.test\"}"_s) +
                        u",{\"insert\":\"t\\n\"}"_s)
            << 0
            << u"<a href=\"https://h.test\" target=\"_blank\" title=\"https://h.test\" "
               "data-vizu-node=\"cardLink\">https://h.test</a><p>t</p>"_s;
        // Only http, https and mailto links are published (and links without a scheme); a link
        // with any other scheme keeps its text, a card link included.
        const QStringList refusedLinks{u"javascript:alert(document.cookie)"_s,
                                       u" JavaScript:alert(1)"_s,
                                       u"java\tscript:alert(1)"_s,
                                       u"vbscript:msgbox(1)"_s,
                                       u"data:text/html,<b>x</b>"_s,
                                       u"file:///etc/passwd"_s};
        // The list varies the scheme with a leading space, mixed case and a tab inside the word;
        // each variant must end as plain text too.
        for (const QString& href : refusedLinks) {
            Json link = Json::object();
            link["insert"] = "t";
            link["attributes"]["link"] = json::toStd(href);
            QTest::addRow("link to %s keeps its text", qPrintable(href))
                << document(json::dumpToString(link) + u",{\"insert\":\"\\n\"}"_s) << 0
                << u"<p>t</p>"_s;
            // The title becomes a normal paragraph, and here the break after the card does leave
            // an empty one.
            Json card = Json::object();
            card["title"] = "卡";
            card["href"] = json::toStd(href);
            QTest::addRow("card link to %s keeps its title", qPrintable(href))
                << document(embedLine(u"pelorand-card-link"_s, json::dumpToString(card))) << 0
                << u"<p>卡</p><p></p>"_s;
        }
        // The scheme is matched without regard to case but written as given, and /t/1 passes
        // because it has no scheme.
        QTest::newRow("links to http, mailto and a path stay")
            << u"[{\"insert\":\"a\",\"attributes\":{\"link\":\"HTTP://a.test\"}},{\"insert\":\"b\","
               "\"attributes\":{\"link\":\"mailto:x@a.test\"}},{\"insert\":\"c\",\"attributes\":"
               "{\"link\":\"/t/1\"}},{\"insert\":\"\\n\"}]"_s
            << 0
            << u"<p><a href=\"HTTP://a.test\" target=\"_blank\" title=\"a\" "
               u"data-vizu-node=\"link\">"
               "a</a><a href=\"mailto:x@a.test\" target=\"_blank\" title=\"b\" "
               "data-vizu-node=\"link\">b</a><a href=\"/t/1\" target=\"_blank\" title=\"c\" "
               "data-vizu-node=\"link\">c</a></p>"_s;
        // A blank address drops the card with its title, so what remains is the paragraph of the
        // break.
        QTest::newRow("card link without href")
            << document(embedLine(u"pelorand-card-link"_s, u"{\"title\":\"t\",\"href\":\" \"}"_s))
            << 0 << u"<p></p>"_s;
        QTest::newRow("image")
            << document(embedLine(u"pelorand-image-placeholder"_s,
                                  u"{\"attachmentId\":\"a\",\"sourceUrl\":\" https://pic.vizu."
                                  "test/1.png?a&b \"}"_s))
            << 0
            << u"<div data-vizu-node=\"image\"><img src=\"https://pic.vizu.test/1.png?a&amp;b\">"
               "</div><p></p>"_s;
        // The data scheme is refused for links but accepted as an image source.
        QTest::newRow("image as data address")
            << document(embedLine(u"pelorand-image-placeholder"_s,
                                  u"{\"sourceUrl\":\"data:image/png;base64,AAAA\"}"_s))
            << 0
            << u"<div data-vizu-node=\"image\"><img src=\"data:image/png;base64,AAAA\"></div>"
               "<p></p>"_s;
        const QStringList localSources{u"C:\\Users\\me\\a.png"_s, u"\\\\server\\share\\a.png"_s,
                                       // A UNC path as Qt's file dialogs give it: an
                                       // address a post gave is read as https before this.
                                       u"//server/share/a.png"_s, u"file:///home/me/a.png"_s,
                                       u":/images/a.png"_s, u"/home/me/a.png"_s,
                                       u"blob:https://x/1"_s, u"  "_s};
        for (const QString& source : localSources) {
            Json value = Json::object();
            // Setting the value through Json lets the dump escape the backslashes in the Windows
            // paths.
            value["sourceUrl"] = json::toStd(source);
            // Each source is tried as an image and as a video; both vanish and leave the paragraph
            // of their break.
            QTest::addRow("image from %s left out", qPrintable(source))
                << document(embedLine(u"pelorand-image-placeholder"_s, json::dumpToString(value)))
                << 0 << u"<p></p>"_s;
            QTest::addRow("video from %s left out", qPrintable(source))
                << document(embedLine(u"pelorand-video-placeholder"_s, json::dumpToString(value)))
                << 0 << u"<p></p>"_s;
        }
        QTest::newRow("video with poster")
            << document(
                   embedLine(u"pelorand-video-placeholder"_s,
                             u"{\"sourceUrl\":\"http://video.vizu.test/video/clip.mp4\","
                             "\"posterUrl\":\"http://video.vizu.test/video/clip-cover.jpg\"}"_s))
            << 0
            << u"<video src=\"http://video.vizu.test/video/clip.mp4\" controls=\"\" poster=\""
               "http://video.vizu.test/video/clip-cover.jpg\" data-vizu-node=\"video\"></video>"
               "<p></p>"_s;
        // A local poster is left out without losing the video. Four backslashes in the source are
        // two in the payload and one in the decoded path.
        QTest::newRow("video with a local poster")
            << document(embedLine(u"pelorand-video-placeholder"_s,
                                  u"{\"sourceUrl\":\"https://v.test/1.mp4\",\"posterUrl\":"
                                  "\"D:\\\\p.jpg\"}"_s))
            << 0
            << u"<video src=\"https://v.test/1.mp4\" controls=\"\" data-vizu-node=\"video\">"
               "</video><p></p>"_s;
        // The middle option is blank on purpose of the two rows below, which treat it differently.
        const QString poll = u"{\"title\":\" T \",\"userOptionLimit\":2,\"deadlineDays\":3,"
                             "\"options\":[{\"text\":\"a\"},{\"text\":\" \"},{\"text\":\"b\"}]}"_s;
        // With an id the poll is written as data: the title is trimmed, the blank option
        // disappears, a limit of 2 gives the checkbox type, and the deadline is not included.
        QTest::newRow("poll with its id")
            << document(embedLine(u"pelorand-vote-placeholder"_s, poll)) << 42
            << u"<div data-vizu-node=\"vote\" data-vote-id=\"42\" data-vizu-data=\"{&quot;choices"
               "&quot;:[&quot;a&quot;,&quot;b&quot;],&quot;limit&quot;:2,&quot;title&quot;:&quot;"
               "T&quot;,&quot;type&quot;:&quot;checkbox&quot;}\"></div><p></p>"_s;
        // Vote id 0 means no id, so the poll becomes a readable note. All three options appear,
        // the blank one with a filler text, and limit and deadline go into the description line.
        QTest::newRow("poll preview")
            << document(embedLine(u"pelorand-vote-placeholder"_s, poll)) << 0
            << u"<details open=\"\"><summary>T</summary><p>普通投票 · 最多 2 项 · 3 天后截止</p>"
               "<ul data-vizu-node=\"ul\"><li><p>a</p></li><li><p>未填写选项内容</p></li><li>"
               "<p>b</p></li></ul></details><p></p>"_s;
        // Without options the preview shows two filler items, and without a limit the poll counts
        // as single choice.
        QTest::newRow("untitled image poll preview")
            << document(embedLine(u"pelorand-vote-placeholder"_s, u"{\"type\":\"image\"}"_s)) << 0
            << u"<details open=\"\"><summary>未命名投票</summary><p>图片投票 · 单选</p>"
               "<ul data-vizu-node=\"ul\"><li><p>未填写选项内容</p></li><li><p>未填写选项内容</p>"
               "</li></ul></details><p></p>"_s;
        Json inner = Json::object();
        inner["summary"] = "inner";
        Json outerBody = Json::array();
        outerBody.push_back({{"insert", "x\n"}});
        // The inner note is stored as text, the form embedLine also uses, whereas the outer body
        // below is a real JSON array.
        outerBody.push_back({{"insert", {{"pelorand-details", json::dump(inner).toStdString()}}}});
        outerBody.push_back({{"insert", {{"pelorand-dice", "{\"count\":2}"}}}});
        outerBody.push_back({{"insert", "\n"}});
        Json outer = Json::object();
        outer["summary"] = " S&";
        outer["bodyDeltaJson"] = outerBody;
        outer["initiallyExpanded"] = true;
        // The nested note is replaced by a marker and its summary is lost, while dice in the same
        // body are exported. Inside a note the break after the dice leaves an empty paragraph even
        // at the end.
        QTest::newRow("details one level deep")
            << document(embedLine(u"pelorand-details"_s, json::dumpToString(outer))) << 0
            << u"<details open=\"\"><summary>S&amp;</summary><p>x</p><p><em>[不支持嵌套折叠说明]"
               "</em></p><dice version=\"1\" count=\"2\" faces=\"6\"></dice><p></p></details><p></p>"_s;
        // A note inside a note reads back as the nested-note marker, so a poll preview in a note
        // is written without a note of its own.
        Json pollNote = Json::object();
        pollNote["summary"] = "s";
        pollNote["bodyDeltaJson"] =
            Json::array({{{"insert", {{"pelorand-vote-placeholder", "{\"title\":\"T\"}"}}}},
                         {{"insert", "\n"}}});
        // The poll title, a summary in the standalone preview, turns into a paragraph here. The
        // note has no open attribute because initiallyExpanded is missing.
        QTest::newRow("poll preview inside a note")
            << document(embedLine(u"pelorand-details"_s, json::dumpToString(pollNote))) << 0
            << u"<details><summary>s</summary><p>T</p><p>普通投票 · 单选</p><ul "
               u"data-vizu-node=\"ul\">"
               "<li><p>未填写选项内容</p></li><li><p>未填写选项内容</p></li></ul><p></p></details>"
               "<p></p>"_s;
        // An empty body still yields one empty paragraph, and a missing summary yields an empty
        // element.
        QTest::newRow("details without operations")
            << document(embedLine(u"pelorand-details"_s, u"{\"bodyDeltaJson\":[]}"_s)) << 0
            << u"<details><summary></summary><p></p></details><p></p>"_s;
        // The value is an object rather than text, yet nothing throws: the key is named in a
        // marker and a second line explains it.
        QTest::newRow("unknown key")
            << u"[{\"insert\":{\"x-poll\":{\"a\":1}}},{\"insert\":\"\\n\"}]"_s << 0
            << u"<p><em>[暂不支持的内容块: x-poll]</em></p><p><em>导出时未识别的内容块已按占位内容"
               "保留。</em></p><p></p>"_s;
        // Unlike dice or card links, this embed tolerates a payload that does not parse and falls
        // back to its key and a standard message.
        QTest::newRow("unsupported placeholder that is not JSON")
            << document(embedLine(u"pelorand-unsupported-placeholder"_s, u"oops"_s)) << 0
            << u"<p><em>[暂不支持的内容块: pelorand-unsupported-placeholder]</em></p><p><em>当前"
               "版本暂不支持直接编辑该内容，原始内容已保留。</em></p><p></p>"_s;
        // The fallback markup is trimmed and normalized rather than copied, which is why b comes
        // out as strong.
        QTest::newRow("unsupported placeholder with fallback HTML")
            << document(embedLine(u"pelorand-unsupported-placeholder"_s,
                                  u"{\"fallbackHtml\":\" <p>kept <b>b</b></p> \"}"_s))
            << 0 << u"<p>kept <strong>b</strong></p><p></p>"_s;
        // The post HTML of a save reads back as the document it was written from.
        QTest::newRow("list item deeper than the item before it")
            << u"[{\"insert\":\"a\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"bullet\","
               "\"indent\":1}},{\"insert\":\"b\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":"
               "\"bullet\"}}]"_s
            << 0 << u"<ul data-vizu-node=\"ul\"><li><p>a</p></li><li><p>b</p></li></ul>"_s;
        // A placeholder whose fallback HTML (without quotes) is the given markup.
        const auto keptHtml = [](const QString& html) {
            // The markup is placed between JSON quotes without escaping, so a double quote or
            // backslash in it would change the payload; rows write attributes unquoted, as in
            // start=3.
            return document(embedLine(u"pelorand-unsupported-placeholder"_s,
                                      u"{\"fallbackHtml\":\""_s + html + u"\"}"_s));
        };
        // The empty list disappears, the two ordered lists around it join into one, and the start
        // number is lost. The bullet list stays separate because its type differs.
        QTest::newRow("fallback HTML with neighbouring lists, a numbering start and an empty list")
            << keptHtml(
                   u"<ol start=3><li>a</li></ol><ul></ul><ol><li>b</li></ol><ul><li>c</li></ul>"_s)
            << 0
            << u"<ol data-vizu-node=\"ol\"><li><p>a</p></li><li><p>b</p></li></ol><ul data-vizu-"
               "node=\"ul\"><li><p>c</p></li></ul><p></p>"_s;
        // The stray item is unwrapped: its text becomes a paragraph and its inner list moves up
        // beside it.
        QTest::newRow("fallback HTML with a list item outside a list")
            << keptHtml(u"<li>a<ul><li>b</li></ul></li>"_s) << 0
            << u"<p>a</p><ul data-vizu-node=\"ul\"><li><p>b</p></li></ul><p></p>"_s;
        // The inner note is found even inside a list item, and the marker replaces both its
        // summary and its text.
        QTest::newRow("fallback HTML with a note inside a note")
            << keptHtml(u"<details open><summary>s</summary><ul><li><details><summary>t</summary>x"
                        u"</details></li></ul></details>"_s)
            << 0
            << u"<details open=\"\"><summary>s</summary><ul "
               u"data-vizu-node=\"ul\"><li><p><em>[不支持"
               "嵌套折叠说明]</em></p></li></ul></details><p></p>"_s;
        // A title of its own replaces the standard marker text and is escaped; the blank message
        // removes the second paragraph.
        QTest::newRow("unsupported placeholder with its own title")
            << document(embedLine(u"pelorand-unsupported-placeholder"_s,
                                  u"{\"title\":\"<表格>\",\"message\":\" \"}"_s))
            << 0 << u"<p><em>[&lt;表格&gt;]</em></p><p></p>"_s;
        // From here on the delta itself is valid and the fault lies in the payload, so the error
        // must come from building the document.
        QTest::newRow("dice that is not JSON")
            << document(embedLine(u"pelorand-dice"_s, u"{oops"_s)) << 0 << kFails;
        QTest::newRow("card link that is a list")
            << document(embedLine(u"pelorand-card-link"_s, u"[]"_s)) << 0 << kFails;
        // Numbers and flags given as text are not converted; this row and the next fail on the
        // type alone.
        QTest::newRow("poll limit as text")
            << document(embedLine(u"pelorand-vote-placeholder"_s, u"{\"userOptionLimit\":\"2\"}"_s))
            << 7 << kFails;
        QTest::newRow("details flag as text")
            << document(embedLine(u"pelorand-details"_s, u"{\"initiallyExpanded\":\"true\"}"_s))
            << 0 << kFails;
    }

    void deltaToPostHtml()
    {
        QFETCH(QString, delta);
        QFETCH(int, voteId);
        QFETCH(QString, postHtml);
        const HtmlExportService service;
        const auto document = QuillDelta::fromJsonString(delta);
        // Zero in the table means no id, so a row cannot pass an actual id of 0.
        const auto id = voteId ? std::optional(voteId) : std::nullopt;
        if (postHtml == kFails) {
            // Parsing the delta happened above, outside this check, so an exception from there
            // would not count as the expected one.
            QVERIFY_THROWS_EXCEPTION(embed_json::DecodeError,
                                     service.buildNormalizedRichTextDocument(document, id));
            return;
        }
        const QString html = service.buildNormalizedRichTextDocument(document, id).toHtml();
        QCOMPARE(html, postHtml);
        // Normalizing the output again must change nothing, which guards the way back from a saved
        // post.
        QCOMPARE(service.normalizeRichTextHtml(html).toHtml(), html);
    }
};

QTEST_GUILESS_MAIN(TestHtmlExportService)
#include "test_html_export_service.moc"
