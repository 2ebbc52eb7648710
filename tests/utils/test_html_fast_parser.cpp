/*
 * Compares HtmlFastParser with the full Gumbo-based parser, which serves as the reference. The
 * fast parser may decline markup by returning null, but whatever it accepts has to give the same
 * tree. Trees are compared as text made by dump(). Fixed rows cover markup that must be accepted
 * and markup that must be declined, and a generator adds random mixtures of both.
 */
#include "utils/html/html_fast_parser.h"
#include "utils/html/html_gumbo_parser.h"
#include "utils/html/html_parser.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// One line per node, so split text nodes or misplaced nodes show up.
QString dump(const HtmlNode& root)
{
    QString out;
    root.forEachDescendant([&out, &root](const HtmlNode& node) {
        // One space for each ancestor below the root, so a node attached to the wrong parent
        // changes its line. The climb stops at the root.
        for (const HtmlNode* n = node.parent(); n != &root; n = n->parent()) {
            out += QLatin1Char(' ');
        }
        if (node.isElement()) {
            out += QLatin1Char('<') + node.tagName();
            for (const HtmlNode::Attribute& attribute : node.attributes()) {
                // The brackets make empty values and white space at the ends visible.
                out += QLatin1Char(' ') + attribute.name + QLatin1String("=[") + attribute.value +
                       QLatin1Char(']');
            }
            out += QLatin1Char('>');
        } else {
            out += (node.isText() ? QLatin1String("text[") : QLatin1String("comment[")) +
                   node.data() + QLatin1Char(']');
        }
        out += QLatin1Char('\n');
        return true;
    });
    return out;
}

QString gumboDump(const QString& html)
{
    return dump(*HtmlGumboParser::parse(html, true));
}

} // namespace

class TestHtmlFastParser final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesFullParser_data();
    void matchesFullParser();
    void leavesHardCasesToFullParser_data();
    void leavesHardCasesToFullParser();
    void agreesOnGeneratedMarkup();
};

void TestHtmlFastParser::matchesFullParser_data()
{
    QTest::addColumn<QString>("html");

    QTest::newRow("post") << QStringLiteral(
        "<p style=\"color: red\">\u7b2c\u4e00\u6bb5<br><span class=x>\u91cd\u70b9</span> "
        "<a href=\"/t?a=1&b=2&page=3\">link</a></p>\n<p><img src=a.png alt=\u56fe></p>"
        "<blockquote><p>\u5f15\u7528 <b>x</b></p></blockquote>");
    QTest::newRow("references") << QStringLiteral(
        "a < b &amp; c &lt;&gt;&quot; &#20013;&#x6587;&nbsp;&hellip; R&D & ; &;");
    // Covers quoted, unquoted and empty values, upper-case names and a repeated width, of which
    // the HTML standard keeps the first.
    QTest::newRow("attributes") << QStringLiteral(
        "<IMG SRC='x.png' Alt=\"a &amp; b\" width=1 width=2 data-x= y><img/src=z/>"
        "<br/><a title=\"&quot;q&quot;\" href=>e</a><input disabled>");
    QTest::newRow("lists") << QStringLiteral(
        "<ul>\n<li>a</li>\n<li>b<ol><li>c</li></ol></li></ul><dl><dt>t</dt><dd>d</dd></dl>");
    // The HTML standard drops one newline directly after a pre start tag, also when it is written
    // as a carriage return and line feed.
    QTest::newRow("pre") << QStringLiteral("<pre>\ncode\n</pre><pre>\r\nx</pre><pre>y</pre>");
    // Both a carriage return with a line feed and a lone carriage return become one newline, in
    // text and in attribute values.
    QTest::newRow("carriage returns") << QStringLiteral("a\r\nb\rc<b title=\"1\r\n2\">d</b>");
    QTest::newRow("comments") << QStringLiteral("a<!-- c -- d --->b<!--<b>-->");
    QTest::newRow("unknown tags") << QStringLiteral("<dice count=2 faces=6></dice><x-y>z</X-Y>");
    QTest::newRow("open at end") << QStringLiteral("<div><b>bold <i>it");
    QTest::newRow("headings and rules") << QStringLiteral("<h1>t</h1><h2>u</h2><p>x</p><hr><p>y");
    QTest::newRow("nested formatting") << QStringLiteral("<b><b><b><b>x</b></b></b>y</b>z");
    // A bracket followed by a space, a digit or the end of the input starts no tag and stays as
    // text.
    QTest::newRow("lone brackets") << QStringLiteral("1 < 2 <3 a<");
}

void TestHtmlFastParser::matchesFullParser()
{
    QFETCH(QString, html);

    const auto fast = HtmlFastParser::parseFragment(html);
    // Null means the markup was declined. That would be a failure here, and the dereference below
    // relies on this check.
    QVERIFY(fast);
    QCOMPARE(dump(*fast), gumboDump(html));
}

void TestHtmlFastParser::leavesHardCasesToFullParser_data()
{
    QTest::addColumn<QString>("html");

    // Each of these needs error recovery, implied elements or special rules, such as a p closed by
    // the next p, wrongly nested b and i, or a cell without a row.
    for (const char* html : {"<p>a<p>b",
                             "<table><td>x</table>",
                             "<p><div>x</div></p>",
                             "<b><i>x</b></i>",
                             "&copy text",
                             "&foo;",
                             "<div/>",
                             "<script>x</script>",
                             "<svg></svg>",
                             "<li>x</li>",
                             "<!DOCTYPE html>",
                             "<?xml?>",
                             "<a><a>",
                             "x</p>",
                             "<h1><h2>",
                             "<pre>&#10;x</pre>",
                             "<div",
                             "<!-->",
                             "&#0;",
                             "&#128;",
                             "<p a=\"1\"b=2>",
                             "<a b=c\"d>",
                             "<!-- x"}) {
        // The markup doubles as the row's name, so a failure shows the input directly.
        QTest::newRow(html) << QString::fromLatin1(html);
    }
    QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // The spans are never closed, so the nesting alone reaches the depth cap.
    QTest::newRow("deep") << QStringLiteral("<span>").repeated(kHtmlMaxDepth);
    // Characters the full parser replaces with U+FFFD.
    QTest::newRow("control character") << QStringLiteral("<p>a\u0011b</p>");
    QTest::newRow("C1 control in an attribute") << QStringLiteral("<a title=\"\u0085\">x</a>");
    QTest::newRow("non-character") << QStringLiteral("a\uFDD0b");
    QTest::newRow("unpaired surrogate")
        << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    // The pair D83F DFFF is the code point U+1FFFF, a non-character outside the basic plane; the
    // check has to join the two halves to notice it.
    QTest::newRow("supplementary non-character")
        << QStringLiteral("a") + QChar(0xD83F) + QChar(0xDFFF) + QStringLiteral("b");
}

void TestHtmlFastParser::leavesHardCasesToFullParser()
{
    QFETCH(QString, html);

    QVERIFY(!HtmlFastParser::parseFragment(html));
    // parseHtmlFragment() has to hide the refusal and still return the full parser's tree.
    QCOMPARE(dump(*parseHtmlFragment(html)), gumboDump(html));
}

// Random markup, mostly nested properly, with the odd stray or missing end tag.
void TestHtmlFastParser::agreesOnGeneratedMarkup()
{
    const QStringList containers = {
        QStringLiteral("p"),   QStringLiteral("div"), QStringLiteral("b"),
        QStringLiteral("i"),   QStringLiteral("a"),   QStringLiteral("span"),
        QStringLiteral("ul"),  QStringLiteral("li"),  QStringLiteral("blockquote"),
        QStringLiteral("pre"), QStringLiteral("h1"),  QStringLiteral("dice"),
        QStringLiteral("dl"),  QStringLiteral("dt"),  QStringLiteral("dd")};
    // Mostly plain text and void elements. The stray b end tag and the table are there to push
    // some rounds off the fast path.
    const QStringList leaves = {
        QStringLiteral("t"),        QStringLiteral("\u4e2d\u6587"), QStringLiteral(" "),
        QStringLiteral("\n"),       QStringLiteral("\r\n"),         QStringLiteral("&amp;"),
        QStringLiteral("&#x4e2d;"), QStringLiteral("a&b"),          QStringLiteral("<"),
        QStringLiteral("<br>"),     QStringLiteral("<img src=a>"),  QStringLiteral("<hr>"),
        QStringLiteral("<!--c-->"), QStringLiteral("</b>"),         QStringLiteral("<table>")};

    // The fixed seed gives the same markup on every run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    int fastParses = 0;
    for (int round = 0; round < 3000; ++round) {
        QString html;
        QStringList open;
        // The upper bound is excluded, so a round has 1 to 29 steps.
        const int steps = random.bounded(1, 30);
        for (int step = 0; step < steps; ++step) {
            const int choice = random.bounded(10);
            // Of ten values, 0 to 2 open a tag and 3 to 5 close one; the rest add a leaf. With
            // nothing open, 3 to 5 add a leaf too.
            if (choice < 3) {
                const QString& tag = containers[random.bounded(qsizetype(containers.size()))];
                html += QLatin1Char('<') + tag +
                        (random.bounded(4) == 0 ? QStringLiteral(" x=1>") : QStringLiteral(">"));
                open.append(tag);
            } else if (choice < 6 && !open.isEmpty()) {
                // Closes the tag opened last, which keeps the nesting proper. Tags still open
                // after the last step stay without an end tag.
                html += QLatin1String("</") + open.takeLast() + QLatin1Char('>');
            } else {
                html += leaves[random.bounded(qsizetype(leaves.size()))];
            }
        }
        // Declined markup is skipped, so only accepted rounds are compared and counted.
        if (const auto fast = HtmlFastParser::parseFragment(html)) {
            ++fastParses;
            QCOMPARE(dump(*fast), gumboDump(html));
        }
    }
    // The generator has to reach the fast path often enough to mean something.
    QVERIFY2(fastParses > 400, qPrintable(QString::number(fastParses)));
}

QTEST_APPLESS_MAIN(TestHtmlFastParser)
#include "test_html_fast_parser.moc"
