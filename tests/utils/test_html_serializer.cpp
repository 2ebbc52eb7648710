/*
 * Parses markup, writes it back and compares the text. Fixed pairs of input and output pin down
 * the written form, while the round-trip rows need no expected text, because a second pass only
 * has to repeat the first. One test builds its tree by hand to reach states that parsing does not
 * produce, and the last compares the inner and outer text of elements, text nodes and the fragment
 * root.
 */
#include "utils/html/html_parser.h"
#include "utils/html/html_serializer.h"

#include <QtTest>

class TestHtmlSerializer final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serializesFragments_data();
    void serializesFragments();
    void roundTripIsStable_data();
    void roundTripIsStable();
    void escapesBuiltNodes();
    void innerAndOuterHtml();
};

void TestHtmlSerializer::serializesFragments_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    QTest::newRow("void elements") << QStringLiteral("a<br/>b<img src=x.png><hr><input></input>")
                                   << QStringLiteral("a<br>b<img src=\"x.png\"><hr><input>");
    // Text and attribute values follow different rules: in text, angle brackets and ampersands are
    // escaped and quotes stay; in the next row, quotes and ampersands are escaped and angle
    // brackets stay.
    QTest::newRow("text escaping") << QStringLiteral("1 &lt; 2 &amp;&amp; 3 > 2 \"q\"")
                                   << QStringLiteral("1 &lt; 2 &amp;&amp; 3 &gt; 2 \"q\"");
    QTest::newRow("attribute escaping")
        << QStringLiteral("<a title='say \"hi\" & <bye>'>x</a>")
        << QStringLiteral("<a title=\"say &quot;hi&quot; &amp; <bye>\">x</a>");
    QTest::newRow("empty attribute")
        << QStringLiteral("<input disabled>") << QStringLiteral("<input disabled=\"\">");
    // Script and style content is written as it stands, since the parser does not decode entities
    // there: &amp; goes in and comes out as the same five characters.
    QTest::newRow("raw text") << QStringLiteral("<script>if (a < b && c) {}</script>"
                                                "<style>p > b { x: \"&amp;\" }</style>")
                              << QStringLiteral("<script>if (a < b && c) {}</script>"
                                                "<style>p > b { x: \"&amp;\" }</style>");
    // The parser drops one newline right after the start tag of pre or textarea. The pre keeps
    // "\nx", so an extra newline has to be written for the next parse to drop; the textarea keeps
    // just "y" and needs none.
    QTest::newRow("pre newline") << QStringLiteral("<pre>\n\nx</pre><textarea>\ny</textarea>")
                                 << QStringLiteral("<pre>\n\nx</pre><textarea>y</textarea>");
}

void TestHtmlSerializer::serializesFragments()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);

    QCOMPARE(parseHtmlFragment(html)->innerHtml(), expected);
}

void TestHtmlSerializer::roundTripIsStable_data()
{
    QTest::addColumn<QString>("html");

    QTest::newRow("post") << QStringLiteral(
        "<p style=\"color: red\">\u697c\u4e3b<br><img src=\"a.png\" alt=\"\u56fe\">"
        "<a href=\"/t?a=1&amp;b=2\">link</a></p>");
    QTest::newRow("quote") << QStringLiteral(
        "<blockquote><b>\u5f15\u7528</b><blockquote>nested &lt;x&gt;</blockquote></blockquote>");
    QTest::newRow("unknown") << QStringLiteral("<dice count=2 faces=6 results=\"3,4\"></dice>");
    // The first pass repairs the nesting, and its output has to parse into a tree that is written
    // the same way.
    QTest::newRow("misnested") << QStringLiteral("<b><i>x</b>y</i><p>a<div>b</p>");
    QTest::newRow("table") << QStringLiteral("<table><tr><td>1<td>2</table>");
    QTest::newRow("pre") << QStringLiteral("<pre>\n\n  code</pre><textarea>\n\nt</textarea>");
    // The partial end tag stays script text. If the ampersand in the style were escaped, the text
    // would grow with each pass.
    QTest::newRow("raw") << QStringLiteral("<script>a</scr + b < c</script><style>&gt;</style>");
    // &amp;amp; reads as the text "&amp;" and has to be written with its ampersand escaped again,
    // or the second pass would read a bare "&".
    QTest::newRow("entities") << QStringLiteral("&nbsp;&amp;amp; &quot;&#0;&#x110000;\u00a0");
    QTest::newRow("svg") << QStringLiteral("<svg viewBox=\"0 0 1 1\"><path d=\"M0\"/></svg>");
    QTest::newRow("comment") << QStringLiteral("<!-- a -- b --><!--->x");
}

// Compares the first output with the second, not with the input, because the first pass may add
// quotes and end tags. Each row is read both as a fragment and as a whole document.
void TestHtmlSerializer::roundTripIsStable()
{
    QFETCH(QString, html);

    const QString once = parseHtmlFragment(html)->innerHtml();
    QCOMPARE(parseHtmlFragment(once)->innerHtml(), once);

    const QString document = parseHtmlDocument(html)->outerHtml();
    QCOMPARE(parseHtmlDocument(document)->outerHtml(), document);
}

// Names given in upper case come out in lower case. The no-break space is written as &nbsp;, while
// the apostrophe stays, since values are written in double quotes.
void TestHtmlSerializer::escapesBuiltNodes()
{
    auto div = HtmlNode::createElement(QStringLiteral("DIV"));
    div->setAttribute(QStringLiteral("Data-X"), QStringLiteral("\"&\u00a0'"));
    div->appendChild(HtmlNode::createText(QStringLiteral("<&>")));
    div->appendChild(HtmlNode::createComment(QStringLiteral(" c ")));
    auto* br = div->appendChild(HtmlNode::createElement(QStringLiteral("br")));
    // Parsing never puts children into a br, so this state has to be built by hand. The text is
    // left out both when div is written and when the children of br are asked for directly.
    br->appendChild(HtmlNode::createText(QStringLiteral("dropped")));
    auto* script = div->appendChild(HtmlNode::createElement(QStringLiteral("script")));
    script->appendChild(HtmlNode::createText(QStringLiteral("<&>")));

    QCOMPARE(serializeHtml(*div),
             QStringLiteral("<div data-x=\"&quot;&amp;&nbsp;'\">&lt;&amp;&gt;<!-- c --><br>"
                            "<script><&></script></div>"));
    QCOMPARE(serializeHtmlChildren(*br), QString());
}

void TestHtmlSerializer::innerAndOuterHtml()
{
    const auto root = parseHtmlFragment(QStringLiteral("<p class=a>x<b>y</b></p>z"));
    const HtmlNode* p = root->childAt(0);
    QCOMPARE(p->outerHtml(), QStringLiteral("<p class=\"a\">x<b>y</b></p>"));
    QCOMPARE(p->innerHtml(), QStringLiteral("x<b>y</b>"));
    // A text node's outer text is its content and its inner text is empty. The fragment root has
    // no tag of its own, so its inner and outer text are equal.
    QCOMPARE(root->childAt(1)->outerHtml(), QStringLiteral("z"));
    QCOMPARE(root->childAt(1)->innerHtml(), QString());
    QCOMPARE(root->outerHtml(), root->innerHtml());
}

QTEST_APPLESS_MAIN(TestHtmlSerializer)
#include "test_html_serializer.moc"
