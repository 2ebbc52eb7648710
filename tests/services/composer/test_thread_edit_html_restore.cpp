/*
 * Checks the way a stored post's HTML is turned back into Delta operations for editing, first
 * stage by stage and then as a whole. The converter, the token splitter and the rule that gives
 * block embeds a line of their own have tests apart from the full restore, so a failing row points
 * to one stage. Expected values are built as JSON text by the small helpers and compared as
 * strings, which makes key order and the split into operations part of every such check. The
 * restore writes its image and video counters into a context that the caller owns, so each test
 * case makes a new one.
 */
#include "services/composer/html_to_delta_converter.h"
#include "services/composer/thread_edit_html_restore.h"
#include "support/composer_hostile_html.h"
#include "support/delta_description.h"
#include "support/thread_cpu_time.h"

#include <QTest>

using namespace Qt::StringLiterals;
namespace restore = thread_edit_html_restore;

namespace {

// Makes a new context for each call, so the image and video numbers of a row start at 1 whatever
// ran before. The attachments in the result are dropped here; numbering() checks those.
QString restored(const QString& html)
{
    restore::RestoreProcessingContext context;
    return describeOperations(restore::restoreHtmlToDelta(html, context).deltaJson);
}

// The restore's own tokens start with a noncharacter that no post's text keeps.
const QString kTokenPrefix = u"\uFDD0[[pelorand-edit-embed:"_s;

// Wraps raw bytes rather than a Json value, so a row can also hold a payload that is broken JSON
// or broken UTF-8, which restore::encodeEmbedToken() is not given here.
QString token(const QByteArray& payloadJson)
{
    // Base64UrlEncoding alone keeps the trailing equals signs, and the splitter's rows count on
    // that padding. The encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing.
    return kTokenPrefix + QString::fromLatin1(payloadJson.toBase64(QByteArray::Base64UrlEncoding)) +
           u"]]"_s;
}

// The source goes into the JSON text without escaping, so it must hold no quote or backslash. The
// number is the image's own count and not its place among all embeds.
QString image(int n, const QString& source)
{
    // The first arg() fills both %1 places and the second fills %2. The source has to go in last,
    // or a percent sign followed by a digit in it could be taken for a place marker.
    return u"{\"insert\":{\"pelorand-image-placeholder\":{\"attachmentId\":\"edit-image-%1\","
           "\"label\":\"图片 %1\",\"caption\":null,\"sourceUrl\":\"%2\"}}}"_s.arg(n)
               .arg(source);
}

// An empty poster stands for none and gives an unquoted null, which is why the quotes around a
// real poster are added in the argument and not in the template.
QString video(int n, const QString& source, const QString& poster)
{
    // Source and poster go in through one arg() call, which replaces both at once, so a percent
    // sequence in the source is not filled with the poster.
    return u"{\"insert\":{\"pelorand-video-placeholder\":{\"attachmentId\":\"edit-video-%1\","
           "\"label\":\"视频 %1\",\"sourceUrl\":\"%2\",\"posterUrl\":%3}}}"_s.arg(n)
               .arg(source, poster.isEmpty() ? u"null"_s : u"\""_s + poster + u"\""_s);
}

// A line end without formats, as an operation of its own. The double backslash leaves the two
// characters of the JSON escape in the string. Plain text from the converter absorbs such a
// newline, as in "a\n", but one added around a block embed stays separate, as the row "image
// inside a paragraph" shows.
const QString kNewline = u"{\"insert\":\"\\n\"}"_s;
// The restore makes this from a rule. A line end must follow it, as for the other block embeds.
const QString kDivider = u"{\"insert\":{\"divider\":\"hr\"}}"_s;

// Joins without spaces, because the dumped JSON it is compared with is compact.
QString ops(const QStringList& pieces)
{
    return u"["_s + pieces.join(u',') + u"]"_s;
}

// The text must already be escaped for JSON, so callers write a newline as "\\n". The attributes
// are a finished JSON object whose keys stand in the order in which they are dumped: header comes
// before align, for example.
QString textOp(const QString& text, const QString& attributes = QString())
{
    return u"{\"insert\":\""_s + text + u"\""_s +
           (attributes.isEmpty() ? QString() : u",\"attributes\":"_s + attributes) + u"}"_s;
}

// Runs the converter without the restore's own handling of embeds, so an image comes out here as a
// plain image insert and not as a numbered placeholder. The converter is static and serves all
// rows, so a conversion must leave no state behind for the next one.
Json convert(const QString& html)
{
    // The predicates the restore gives the converter.
    static const HtmlToDeltaConverter converter(
        [](const QString& tag) {
            // The lookup is exact and case-sensitive, so tag names match only in lower case. The
            // list is static because the lambda is called again and again during a conversion.
            static const QStringList blockLike{
                u"p"_s,  u"div"_s, u"blockquote"_s, u"pre"_s, u"code"_s, u"li"_s, u"ul"_s,
                u"ol"_s, u"h1"_s,  u"h2"_s,         u"h3"_s,  u"h4"_s,   u"h5"_s, u"h6"_s};
            return blockLike.contains(tag);
        },
        [](const QString& tag) { return tag == u"a" || tag == u"div" || tag == u"video"; });
    return converter.convert(html);
}

} // namespace

// Qt pairs each test with the slot of the same name ending in _data and runs it once per row.
// Renaming one of the two without the other leaves QFETCH without its columns.
class TestThreadEditHtmlRestore final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The converter over post HTML and the forum web editor's dialect.
    void converter_data()
    {
        // The column names and types must match the QFETCH lines of the test, and the values of a
        // row are streamed in the order in which the columns are added.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const QString& html, const QString& expected) {
            QTest::newRow(name) << html << expected;
        };
        // The spaces around the link's address are trimmed, but the space after "a" stays, since
        // inline text follows on the same line. The closing newline carries no mark, so it cannot
        // join the link before it.
        row("paragraphs and inline marks",
            u"<p>a <strong>b</strong><em>c</em><u>d</u><s>e</s><a href=\" https://a.test/ \">f</a>"
            "</p>"_s,
            ops({textOp(u"a "_s), textOp(u"b"_s, u"{\"bold\":true}"_s),
                 textOp(u"c"_s, u"{\"italic\":true}"_s), textOp(u"d"_s, u"{\"underline\":true}"_s),
                 textOp(u"e"_s, u"{\"strike\":true}"_s),
                 textOp(u"f"_s, u"{\"link\":\"https://a.test/\"}"_s), kNewline}));
        // Both del and strike give the same attribute, and neighbours with equal attributes merge,
        // so "b" and "c" become one operation "bc". Colours keep the letter case they were written
        // in.
        row("other mark tags and colours",
            u"<p><b><i>a</i></b><del>b</del><strike>c</strike><span style=\"color: #E53935; "
            "background-color: #FFF59D\">d</span></p>"_s,
            ops({textOp(u"a"_s, u"{\"bold\":true,\"italic\":true}"_s),
                 textOp(u"bc"_s, u"{\"strike\":true}"_s),
                 textOp(u"d"_s, u"{\"color\":\"#E53935\",\"background\":\"#FFF59D\"}"_s),
                 kNewline}));
        // Weights bolder and 600 count as bold and 500 does not, so "a" and "b" merge while "c"
        // stays plain. For "g" the outer span gives the text colour and the inner one the
        // background, and both end up on one operation.
        row("web-editor marks",
            u"<p><span data-type=\"bold\" style=\"font-weight:bolder\" class=\"slate-bold\">a"
            "</span><span style=\"font-weight: 600\">b</span><span style=\"font-weight:500\">c"
            "</span><span data-type=\"italic\" style=\"font-style:italic\">d</span><span "
            "data-type=\"underline\" style=\"text-decoration:underline\">e</span><span "
            "style=\"text-decoration:line-through\">f</span><span data-type=\"color\" "
            "data-value=\"#FF0000\" style=\"color:#FF0000;\" class=\"slate-fontColor\" "
            "data-color=\"#FF0000\"><span data-type=\"background-color\" "
            "style=\"background-color:#FFFF00;\">g</span></span></p>"_s,
            ops({textOp(u"ab"_s, u"{\"bold\":true}"_s), textOp(u"c"_s),
                 textOp(u"d"_s, u"{\"italic\":true}"_s), textOp(u"e"_s, u"{\"underline\":true}"_s),
                 textOp(u"f"_s, u"{\"strike\":true}"_s),
                 textOp(u"g"_s, u"{\"color\":\"#FF0000\",\"background\":\"#FFFF00\"}"_s),
                 kNewline}));
        // Delta keeps a line's formats on the newline that ends it, so the alignment is on "\n"
        // and the text before it is a separate plain operation. The last wrapper has no style at
        // all, so its alignment can come only from the data attributes.
        row("alignment: own style and web-editor wrappers",
            u"<p style=\"text-align: center\">a</p><span data-type=\"text-align\" "
            "data-value=\"center\" class=\"slate-align-center\" style=\"text-align:center\"><p>b"
            "</p></span><span data-type=\"text-right\" data-value=\"right\"><h1 "
            "class=\"slate-h1\">c</h1></span>"_s,
            ops({textOp(u"a"_s), textOp(u"\\n"_s, u"{\"align\":\"center\"}"_s), textOp(u"b"_s),
                 textOp(u"\\n"_s, u"{\"align\":\"center\"}"_s), textOp(u"c"_s),
                 textOp(u"\\n"_s, u"{\"header\":1,\"align\":\"right\"}"_s)}));
        // An item at the outer level has no indent key and the first nested level has indent 1.
        // The line of "a" ends before the nested list starts, so closing the outer item must not
        // add a second newline after "b". Item "c" is back at the outer level.
        row("list nesting",
            u"<ul data-vizu-node=\"ul\"><li><p>a</p><ul><li><p>b</p></li></ul></li><li>c</li></ul>"
            "<ol class=\"slate-ol\"><li class=\"slate-li\"><p>d</p></li></ol>"_s,
            ops({textOp(u"a"_s), textOp(u"\\n"_s, u"{\"list\":\"bullet\"}"_s), textOp(u"b"_s),
                 textOp(u"\\n"_s, u"{\"list\":\"bullet\",\"indent\":1}"_s), textOp(u"c"_s),
                 textOp(u"\\n"_s, u"{\"list\":\"bullet\"}"_s), textOp(u"d"_s),
                 textOp(u"\\n"_s, u"{\"list\":\"ordered\"}"_s)}));
        // The list type comes from the nearest list, while the indent counts the lists around it
        // of either type: "b" is a bullet at indent 1 although its parent list is ordered.
        row("text before a nested list ends its item's line",
            u"<ol><li>a<ul><li>b</li></ul></li></ol>"_s,
            ops({textOp(u"a"_s), textOp(u"\\n"_s, u"{\"list\":\"ordered\"}"_s), textOp(u"b"_s),
                 textOp(u"\\n"_s, u"{\"list\":\"bullet\",\"indent\":1}"_s)}));
        // Paragraphs elsewhere end a line each, but here a newline between them would make two
        // list items out of one. The leading space of the link's text is kept because it does not
        // stand at the start of the line.
        row("paragraphs side by side in a list item continue its line",
            u"<ul><li><p>a</p><p><a href=\"h\"> b</a></p><ul><li><p>c</p></li></ul></li></ul>"_s,
            ops({textOp(u"a"_s), textOp(u" b"_s, u"{\"link\":\"h\"}"_s),
                 textOp(u"\\n"_s, u"{\"list\":\"bullet\"}"_s), textOp(u"c"_s),
                 textOp(u"\\n"_s, u"{\"list\":\"bullet\",\"indent\":1}"_s)}));
        // A br that comes last in a block and the end of that block count as one newline. So "c"
        // with two breaks gives "c\n\n" and not three newlines, and the paragraph holding just a
        // br gives one. Loose text at the end, "f", gets no newline.
        row("br rules", u"<p><br></p><p>a<br>b</p><p>c<br><br></p><div>d<br></div>e<br>f"_s,
            ops({textOp(u"\\na\\nb\\nc\\n\\nd\\ne\\nf"_s)}));
        // A post writes a code block's lines as paragraphs, so their blanks collapse.
        row("headings, quotes and code",
            u"<h2>a</h2><blockquote><p>b</p></blockquote><pre>c\n  d</pre>"_s,
            ops({textOp(u"a"_s), textOp(u"\\n"_s, u"{\"header\":2}"_s), textOp(u"b"_s),
                 textOp(u"\\n"_s, u"{\"blockquote\":true}"_s), textOp(u"c"_s),
                 textOp(u"\\n"_s, u"{\"code-block\":true}"_s), textOp(u"d"_s),
                 textOp(u"\\n"_s, u"{\"code-block\":true}"_s)}));
        // Space at the start of a line is dropped, a run inside it becomes one space, and the line
        // break before the closing tag is kept as a space: "a b ". The paragraph of blanks still
        // gives its newline. The blank span adds nothing, so "c" starts its line without a space.
        row("white space collapses, none between blocks",
            u"\n  <p> a \t b\n</p>\n  <p>  </p> <div><span> </span><em> c</em></div>"_s,
            ops({textOp(u"a b \\n\\n"_s), textOp(u"c"_s, u"{\"italic\":true}"_s), kNewline}));
        // What is removed leaves no gap or line break, so "a" and "b" become one text.
        row("script, style and comments give nothing",
            u"<p>a<script>x</script><style>p{}</style><!-- c -->b</p>"_s,
            ops({textOp(u"ab\\n"_s)}));
        // An img without a source gives no operation at all. Embeds split the text around them but
        // add no newline, since placing them on their own lines is left to a later step.
        row("images and videos",
            u"<p>a<img src=\"https://p.test/1.png\">b<img><video src=\"https://v.test/1.mp4\">"
            "</video></p>"_s,
            ops({textOp(u"a"_s), u"{\"insert\":{\"image\":\"https://p.test/1.png\"}}"_s,
                 textOp(u"b"_s), u"{\"insert\":{\"video\":\"https://v.test/1.mp4\"}}"_s,
                 kNewline}));
        // The converter copies a token like other text and leaves it whole in one operation;
        // splitEmbeddedText() takes tokens apart afterwards. Cutting one in two here would make it
        // unreadable there.
        row("tokens inside spans pass unchanged",
            u"<p><span style=\"color: red\">x[[pelorand-edit-embed:e30=]]y</span></p>"_s,
            ops({textOp(u"x[[pelorand-edit-embed:e30=]]y"_s, u"{\"color\":\"red\"}"_s), kNewline}));
        // The link ends its line, the two spans share the next one, and the paragraph forces a
        // newline before "d" as well as after it. That gives "\nbc\nd\n". The bold text at the end
        // is left without a newline.
        row("top-level line ends: after a link, before a block",
            u"<a href=\"h\">a</a><span>b</span><span>c</span><p>d</p><b>e</b>"_s,
            ops({textOp(u"a"_s, u"{\"link\":\"h\"}"_s), textOp(u"\\nbc\\nd\\n"_s),
                 textOp(u"e"_s, u"{\"bold\":true}"_s)}));
        // An unknown tag is not block-like, so it brings no line end either.
        row("unknown elements give their children", u"<custom-box><b>a</b></custom-box>"_s,
            ops({textOp(u"a"_s, u"{\"bold\":true}"_s)}));
    }

    void converter()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        // The dump keeps the operations apart as the converter made them, so two texts that should
        // have merged fail the row even though they would read the same.
        QCOMPARE(json::dumpToString(convert(html)), expected);
    }

    void restoreRows_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const QString& html, const QString& expected) {
            QTest::newRow(name) << html << expected;
        };
        // Empty input stays an empty list; the newline that an editor's document ends with comes
        // from ensureTrailingNewline(), which standaloneRule() checks.
        row("empty", QString(), u"[]"_s);
        // The divider's own newline is one operation and "b\n" the next: the two are not merged.
        row("top-level divider", u"<p>a</p><hr><p>b</p>"_s,
            ops({textOp(u"a\\n"_s), kDivider, kNewline, textOp(u"b\\n"_s)}));
        // The box is known by its class alone, with no hr inside it, and the paragraph it holds is
        // discarded.
        row("web-editor divider box loses its content",
            u"<p>a</p><div class=\"slate-divider slate-hr\"><p>x</p></div><p>b</p>"_s,
            ops({textOp(u"a\\n"_s), kDivider, kNewline, textOp(u"b\\n"_s)}));
        // The rule is found below another element and replaces the whole div, so the text "x" goes
        // with it.
        row("a div holding a rule somewhere is one divider",
            u"<div><p>x</p><section><hr></section></div>"_s, ops({kDivider, kNewline}));
        // The quote's format reaches the newline after the divider, whereas a top-level divider is
        // followed by a plain one.
        row("a rule inside a quote becomes a divider through the sentinel",
            u"<blockquote><p>a</p><hr></blockquote>"_s,
            ops({textOp(u"a"_s), textOp(u"\\n"_s, u"{\"blockquote\":true}"_s), kDivider,
                 textOp(u"\\n"_s, u"{\"blockquote\":true}"_s)}));
        // A "<" followed by a space opens no tag. The decoded "&" must not be written back as an
        // entity on the way.
        row("top-level text keeps < and &", u"a < b &amp; c"_s, ops({textOp(u"a < b & c"_s)}));
        // With no src present, data-origin alone supplies the address, and the spaces around it
        // are trimmed.
        row("image from data-origin",
            u"<div data-vizu-node=\"image\"><img data-origin=\" https://p.test/1.png \"></div>"_s,
            ops({image(1, u"https://p.test/1.png"_s), kNewline}));
        // Unlike the img without a source in the converter's rows, an image here is not dropped:
        // it leaves a placeholder that keeps its payload. The payload is JSON stored as a string
        // inside JSON, hence the doubled escapes.
        row("image with an empty source", u"<img src=\"\">"_s,
            ops({u"{\"insert\":{\"pelorand-unsupported-placeholder\":{\"originalType\":\"image\","
                 "\"title\":\"暂不支持的内容块\",\"message\":"
                 "\"恢复后的图片块缺少地址，已按占位内容保留。"
                 "\",\"fallbackHtml\":null,\"rawPayloadJson\":\"{\\\"type\\\":\\\"image\\\","
                 "\\\"src\\\":\\\"\\\"}\"}}}"_s,
                 kNewline}));
        // The converter puts no newline around the image, so both must be added: one to end the
        // line of "a", and one to end the image's own line before "b".
        row("image inside a paragraph", u"<p>a<img src=\"https://p.test/1.png\">b</p>"_s,
            ops({textOp(u"a"_s), kNewline, image(1, u"https://p.test/1.png"_s), kNewline,
                 textOp(u"b\\n"_s)}));
        // The video's data-cover becomes its poster. Images and videos are counted apart, so both
        // are number 1 here.
        row("web-editor image and video boxes",
            u"<div class=\"slate-image\" style=\"margin:0 auto\"><img "
            "data-origin=\"https://p.test/1.png\" src=\"https://p.test/1.png\" /></div><div "
            "class=\"slate-video\" style=\"margin:0 auto\"><video "
            "data-origin=\"https://v.test/1.mp4\" data-cover=\"https://p.test/c.png\" "
            "src=\"https://v.test/1.mp4\"></video></div>"_s,
            ops({image(1, u"https://p.test/1.png"_s), kNewline,
                 video(1, u"https://v.test/1.mp4"_s, u"https://p.test/c.png"_s), kNewline}));
        // The title attribute wins over the text, so "T" beats "x", then data-name wins over the
        // text, so "N" beats "y", and the text is used last. Title and text are trimmed. A missing
        // target becomes "_blank". The paragraph around the second link adds no empty line.
        row("card links: title, data-name, text",
            u"<a href=\"https://a.test/1\" title=\" T \" data-vizu-node=\"cardLink\">x</a><p><a "
            "data-type=\"card-link\" data-name=\"N\" href=\"https://a.test/2\">y</a></p><a "
            "data-vizu-node=\"cardLink\" href=\"https://a.test/3\" target=\"_self\"> z </a>"_s,
            ops({u"{\"insert\":{\"pelorand-card-link\":{\"title\":\"T\",\"href\":"
                 "\"https://a.test/1\",\"target\":\"_blank\"}}}"_s,
                 kNewline,
                 u"{\"insert\":{\"pelorand-card-link\":{\"title\":\"N\",\"href\":"
                 "\"https://a.test/2\",\"target\":\"_blank\"}}}"_s,
                 kNewline,
                 u"{\"insert\":{\"pelorand-card-link\":{\"title\":\"z\",\"href\":"
                 "\"https://a.test/3\",\"target\":\"_self\"}}}"_s,
                 kNewline}));
        // The number 2 among the choices becomes the text "2", and the limit written as text
        // becomes a number. Without data the poll still gets an empty title, a limit of 1 and two
        // blank options. The bracketed poll in the paragraph is no embed and stays text.
        row("polls: data read, missing data, web-editor poll text",
            u"<div data-vizu-node=\"vote\" data-vote-id=\"3\" data-vizu-data=\"{&quot;choices"
            "&quot;:[&quot;a&quot;,2],&quot;limit&quot;:&quot;2&quot;,&quot;title&quot;:"
            "&quot;t&quot;}\"></div><span data-type=\"vote\" data-vote-id=\"4\"></span><p>"
            "[vote]12[/vote]</p>"_s,
            ops({u"{\"insert\":{\"pelorand-vote-placeholder\":{\"type\":\"normal\",\"title\":"
                 "\"t\",\"userOptionLimit\":2,\"deadlineDays\":null,\"options\":[{\"text\":\"a\","
                 "\"imageUrl\":null,\"imageLabel\":null},{\"text\":\"2\",\"imageUrl\":null,"
                 "\"imageLabel\":null}]}}}"_s,
                 kNewline,
                 u"{\"insert\":{\"pelorand-vote-placeholder\":{\"type\":\"normal\",\"title\":"
                 "\"\",\"userOptionLimit\":1,\"deadlineDays\":null,\"options\":[{\"text\":\"\","
                 "\"imageUrl\":null,\"imageLabel\":null},{\"text\":\"\",\"imageUrl\":null,"
                 "\"imageLabel\":null}]}}}"_s,
                 textOp(u"\\n[vote]12[/vote]\\n"_s)}));
        // The second dice has neither version nor count, and no default is put in for them. It
        // turns into a placeholder that keeps the attributes it did have, as text.
        row("dice with and without count",
            u"<dice version=\"1\" count=\"2\" faces=\"6\"></dice><dice faces=\"6\"></dice>"_s,
            ops({u"{\"insert\":{\"pelorand-dice\":{\"version\":1,\"count\":2,\"faces\":6}}}"_s,
                 kNewline,
                 u"{\"insert\":{\"pelorand-unsupported-placeholder\":{\"originalType\":\"dice\","
                 "\"title\":\"暂不支持的内容块\",\"message\":"
                 "\"恢复后的骰子块数据无法识别，已按占位内容保留。"
                 "\",\"fallbackHtml\":null,\"rawPayloadJson\":\"{\\\"type\\\":\\\"dice\\\","
                 "\\\"attrs\\\":{\\\"faces\\\":\\\"6\\\"}}\"}}}"_s,
                 kNewline}));
        // The body is a Delta list nested in the embed, not a string. Its loose text ends its line
        // before the paragraph, which gives "t\nb\n". The open attribute sets initiallyExpanded.
        row("notes: no summary, text in the body, open", u"<details open>t<p>b</p></details>"_s,
            ops({u"{\"insert\":{\"pelorand-details\":{\"summary\":\"\",\"bodyDeltaJson\":[{"
                 "\"insert\":\"t\\nb\\n\"}],\"initiallyExpanded\":true}}}"_s,
                 kNewline}));
        // A post's text that reads like a token stays text, the restore's marker included.
        row("tokens written in a post stay text",
            u"<p>a[[pelorand-edit-embed:abc]]b"_s + token("{\"type\":\"divider\"}") + u"c"_s +
                u"[[pelorand-edit-embed:"_s +
                QString::fromLatin1(
                    QByteArray("{\"type\":\"image\",\"src\":\"https://x.test/a.png\"}")
                        .toBase64(QByteArray::Base64UrlEncoding)) +
                u"]]</p>"_s,
            ops({textOp(u"a[[pelorand-edit-embed:abc]]b\uFFFD[[pelorand-edit-embed:"_s +
                        QString::fromLatin1(QByteArray("{\"type\":\"divider\"}")
                                                .toBase64(QByteArray::Base64UrlEncoding)) +
                        u"]]c[[pelorand-edit-embed:"_s +
                        QString::fromLatin1(
                            QByteArray("{\"type\":\"image\",\"src\":\"https://x.test/a.png\"}")
                                .toBase64(QByteArray::Base64UrlEncoding)) +
                        u"]]\\n"_s)}));
        // The blank paragraph and the empty one give one newline each: "a\n", "\n", "\n", "b\n".
        row("a paragraph of spaces keeps its line", u"<p>a</p><p>  </p><p></p><p>b</p>"_s,
            ops({textOp(u"a\\n\\n\\nb\\n"_s)}));
        // An empty paragraph right after an embed serves as the embed's line end, and a further
        // one is a real empty line. So two after the rule give "\n\n", while the one after the
        // image gives just the "\n" before "t". The last paragraph follows text and adds its own
        // newline.
        row("the empty paragraph that ends an embed's line adds no line",
            u"<hr><p></p><p></p><div data-vizu-node=\"image\"><img src=\"https://p.test/1.png\">"
            "</div><p></p><p>t</p><p></p>"_s,
            ops({kDivider, textOp(u"\\n\\n"_s), image(1, u"https://p.test/1.png"_s),
                 textOp(u"\\nt\\n\\n"_s)}));
        // The newline after the link is plain and so joins "y" rather than the link, which would
        // otherwise carry the link format past the line's end.
        row("a top-level link ends its line", u"<a href=\"https://a.test/\">x</a>y"_s,
            ops({textOp(u"x"_s, u"{\"link\":\"https://a.test/\"}"_s), textOp(u"\\ny"_s)}));
    }

    void restoreRows()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(restored(html), expected);
    }

    // Images and videos are numbered in document order across nested notes, and each one
    // brings its uploaded attachment.
    void numbering()
    {
        // Passed by reference and read after the call, since the counters live here and not in the
        // result.
        restore::RestoreProcessingContext context;
        // The second image lies two notes deep and the third follows both notes. A count restarted
        // for each note body would give the number 1 twice, and two attachments with the same id.
        const auto result = restore::restoreHtmlToDelta(
            u"<div data-vizu-node=\"image\"><img src=\"https://p.test/1.png\"></div><details>"
            "<summary>s</summary><details><summary>t</summary><img "
            "src=\"https://p.test/2.png\"></details></details><video src=\"https://v.test/1.mp4\" "
            "poster=\" \"></video><img src=\"https://p.test/3.png\">"_s,
            context);
        QCOMPARE(context.imageCount, 3);
        QCOMPARE(context.videoCount, 1);
        QStringList ids;
        for (const auto& attachment : result.attachments) {
            // An image is its own thumbnail. The video's poster is a single space, which counts as
            // none and prints as "-".
            ids << attachment.id + u' ' + attachment.label + u' ' +
                       attachment.remoteUrl.value_or(QString()) + u' ' +
                       attachment.thumbnailUrl.value_or(u"-"_s);
            // The files are on the server already, so an attachment starts as uploaded with full
            // progress.
            QCOMPARE(attachment.uploadState, ComposerUploadState::uploaded);
            QCOMPARE(attachment.progress, 1.0);
        }
        QCOMPARE(ids,
                 QStringList({u"edit-image-1 图片 1 https://p.test/1.png https://p.test/1.png"_s,
                              u"edit-image-2 图片 2 https://p.test/2.png https://p.test/2.png"_s,
                              u"edit-video-1 视频 1 https://v.test/1.mp4 -"_s,
                              u"edit-image-3 图片 3 https://p.test/3.png https://p.test/3.png"_s}));
        // Index 2 is the video, third in document order.
        QCOMPARE(result.attachments.at(2).signedRemoteUrl, u"https://v.test/1.mp4"_s);
    }

    // Choices that are present but are no list raise an exception, while a poll with no data at
    // all is restored blank. A caller must be ready for both outcomes.
    void malformedPollChoicesFail()
    {
        restore::RestoreProcessingContext context;
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            restore::restoreHtmlToDelta(u"<div data-vizu-node=\"vote\" data-vizu-data=\"{&quot;"
                                        "choices&quot;:&quot;a&quot;}\"></div>"_s,
                                        context));
    }

    void tokenRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("segments");
        // The address holds a non-ASCII character, so the round trip also checks that the payload
        // is carried as UTF-8.
        const Json payload{{"type", "image"}, {"src", "https://p.test/图.png"}};
        const QString valid = restore::encodeEmbedToken(payload);
        QTest::newRow("text around a token")
            << u"a"_s + valid + u"b"_s
            << QStringList{u"text:a"_s, u"payload:"_s + json::dumpToString(payload), u"text:b"_s};
        // Nothing stands between the tokens, and no empty text segment is made for that place.
        QTest::newRow("two tokens back to back")
            << valid + valid
            << QStringList{u"payload:"_s + json::dumpToString(payload),
                           u"payload:"_s + json::dumpToString(payload)};
        // The plus sign belongs to ordinary Base64 and not to the URL alphabet, so strict decoding
        // refuses it and the whole token stays as text.
        QTest::newRow("not base64url")
            << kTokenPrefix + u"e+0]]"_s << QStringList{u"text:"_s + kTokenPrefix + u"e+0]]"_s};
        // One equals sign too many: the encoded part has five characters, and padded Base64 comes
        // in groups of four.
        QTest::newRow("bad padding")
            << kTokenPrefix + u"e30==]]"_s << QStringList{u"text:"_s + kTokenPrefix + u"e30==]]"_s};
        // The marker is one UTF-16 unit, so mid(1) removes exactly that and leaves the rest of the
        // token intact.
        QTest::newRow("a token without the marker is text")
            << token("{}").mid(1) << QStringList{u"text:"_s + token("{}").mid(1)};
        // The Base64 is valid and the byte ff inside it is not, as it cannot occur in UTF-8. The
        // text is returned unchanged, not with the payload decoded.
        QTest::newRow("not UTF-8")
            << token("{\"a\":\"\xff\"}") << QStringList{u"text:"_s + token("{\"a\":\"\xff\"}")};
        QTest::newRow("not JSON") << token("{") << QStringList{u"text:"_s + token("{")};
        // The payload parses, so it is not given back as text, but it describes no embed either.
        // The segments on both sides stay separate and are not joined to "ab".
        QTest::newRow("JSON that is no object vanishes")
            << u"a"_s + token("null") + u"b"_s << QStringList{u"text:a"_s, u"text:b"_s};
        QTest::newRow("unterminated")
            << kTokenPrefix + u"e30="_s << QStringList{u"text:"_s + kTokenPrefix + u"e30="_s};
        // An empty input gives no segments, not one empty text.
        QTest::newRow("empty") << QString() << QStringList{};
    }

    void tokenRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, segments);
        QStringList actual;
        for (const auto& segment : restore::splitEmbeddedText(text)) {
            // A segment holds either text or a payload. The payload is read without a test, so a
            // segment with no text must have one.
            actual << (segment.text ? u"text:"_s + *segment.text
                                    : u"payload:"_s + json::dumpToString(*segment.payload));
        }
        QCOMPARE(actual, segments);
    }

    void standaloneRule_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The value is a string here and an object in the restored rows: the key alone marks a
        // block embed.
        const QString dice = u"{\"insert\":{\"pelorand-dice\":\"{}\"}}"_s;
        // The newline ending the text before and the one starting the text after already isolate
        // the dice, so nothing may be added or split.
        QTest::newRow("already standalone") << ops({textOp(u"a\\n"_s), dice, textOp(u"\\nb"_s)})
                                            << ops({textOp(u"a\\n"_s), dice, textOp(u"\\nb"_s)});
        // One newline ends the line of "a" and one ends the embed's own line. Both are new
        // operations, and the texts are left unchanged.
        QTest::newRow("between texts")
            << ops({textOp(u"a"_s), dice, textOp(u"b"_s)})
            << ops({textOp(u"a"_s), kNewline, dice, kNewline, textOp(u"b"_s)});
        // The newline between the two serves both embeds. None is needed before the first, because
        // the start of the document is the start of a line.
        QTest::newRow("two embeds in a row")
            << ops({dice, dice}) << ops({dice, kNewline, dice, kNewline});
        // An image under its plain key may share a line with text, so not even a closing newline
        // is added.
        QTest::newRow("inline embeds are left alone")
            << ops({textOp(u"a"_s), u"{\"insert\":{\"image\":\"x\"}}"_s})
            << ops({textOp(u"a"_s), u"{\"insert\":{\"image\":\"x\"}}"_s});
    }

    void standaloneRule()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const Json operations = json::parse(input.toUtf8());
        QCOMPARE(json::dumpToString(restore::ensureBlockEmbedsStandalone(operations)), expected);
        // An empty document becomes a single newline; the restore itself gives an empty list for
        // empty input.
        QCOMPARE(json::dumpToString(restore::ensureTrailingNewline(Json::array())),
                 ops({kNewline}));
    }

    // Inputs that must neither crash nor stall the restore; every block embed stands alone.
    void hostileInputs_data()
    {
        QTest::addColumn<QString>("html");
        for (const auto& [name, html] : composerHostileHtml()) {
            QTest::newRow(name) << html;
        }
        // Base64 writes four characters for three bytes, so the 3,700,000 letters alone grow to
        // about 4.9 million characters.
        QTest::newRow("a token of 5 MB")
            << u"<p>"_s +
                   restore::encodeEmbedToken(Json{
                       {"type", "details"},
                       {"summary", "s"},
                       {"bodyHtml", "<p>" + std::string(3'700'000, 'x') + "</p><img src=\"x\">"}}) +
                   u"</p>"_s;
        // No tag is closed, so the final "x" lies 20,000 levels deep. Code that calls itself once
        // per level could run out of stack here.
        QTest::newRow("20,000 nested notes")
            << composerRepeated(u"<details><summary>s</summary>"_s, 20'000) + u"x"_s;
        // The rule lies below all the divs, and a div with a rule inside becomes a divider.
        // Searching the whole subtree again at each level would take about five billion steps.
        QTest::newRow("100,000 nested divs with a rule")
            << composerRepeated(u"<div>"_s, 100'000) + u"<hr>"_s;
        // Each level has a rule of its own, so the divider handling inside quotes is repeated at
        // every depth.
        QTest::newRow("10,000 nested quotes with rules")
            << composerRepeated(u"<blockquote><hr>"_s, 10'000);
    }

    void hostileInputs()
    {
        QFETCH(QString, html);
        ThreadCpuTimer timer;
        timer.start();
        restore::RestoreProcessingContext context;
        const Json operations = restore::restoreHtmlToDelta(html, context).deltaJson;
        qInfo() << "restored" << html.size() << "characters in" << timer.elapsed() << "ms";
        // Applying the rule to a finished result must change nothing, which holds just when the
        // restore has already put each block embed on its own line.
        QCOMPARE(json::dumpToString(restore::ensureBlockEmbedsStandalone(operations)),
                 json::dumpToString(operations));
        // The limit is 60 seconds. The timer is read again here, so the check above counts towards
        // it too, unlike in the figure logged before.
        QVERIFY2(timer.elapsed() < 60'000, "the restore must stay linear");
    }
};

// Needs no display, since it starts a core application without a user interface. The moc file
// included below is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestThreadEditHtmlRestore)
#include "test_thread_edit_html_restore.moc"
