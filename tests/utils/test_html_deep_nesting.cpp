/*
 * Checks that markup nested far deeper than kHtmlMaxDepth gives a tree of bounded depth and size
 * without losing text, and that tree operations cope with a very deep tree built by hand. The
 * parsing tests build long repeated markup, parse it, measure the tree with depthOf() or
 * elementCount(), and compare its text. linesOf() adds a rough layout, so that flattened blocks
 * can be seen to keep their line breaks.
 */
#include "support/html_nesting_markup.h"
#include "utils/html/html_parser.h"

#include <QtTest>

namespace {

using htmlNesting::depthOf;
using htmlNesting::kNesting;
using htmlNesting::nested;

int elementCount(const HtmlNode& root)
{
    int count = 0;
    root.forEachDescendant([&](const HtmlNode& node) {
        count += node.isElement() ? 1 : 0;
        // Returning true keeps the walk going, so the whole tree is counted.
        return true;
    });
    return count;
}

// The text as a browser puts it on lines: a br ends the line, the start and the end of a block
// end it unless it is empty; white space collapses.
QStringList linesOf(const HtmlNode& root)
{
    static const QStringList blocks = {QStringLiteral("div"), QStringLiteral("p"),
                                       QStringLiteral("details"), QStringLiteral("summary"),
                                       QStringLiteral("blockquote")};
    QStringList lines;
    QString line;
    // White space is collapsed before the test for emptiness, so a line of blanks counts as empty.
    // Block borders pass false and drop such a line; a br passes true and keeps it.
    const auto endLine = [&](bool evenEmpty) {
        line = line.simplified();
        if (evenEmpty || !line.isEmpty()) {
            lines.append(line);
        }
        line.clear();
    };
    // An explicit stack of nodes, each with the index of its next child, so a deep tree does not
    // use up the call stack.
    std::vector<std::pair<const HtmlNode*, qsizetype>> stack{{&root, 0}};
    while (!stack.empty()) {
        // These are references into the vector. They must not be used after the emplace_back() or
        // pop_back() below, which is why next is advanced as soon as the child is read.
        auto& [node, next] = stack.back();
        if (next == node->childCount()) {
            // All children are done, so this is the block's end tag; its start was handled when it
            // was pushed.
            if (blocks.contains(node->tagName())) {
                endLine(false);
            }
            stack.pop_back();
            continue;
        }
        const HtmlNode* child = node->childAt(next++);
        if (child->isText()) {
            line += child->data();
        } else if (child->isElement(u"br")) {
            endLine(true);
        } else if (child->isElement()) {
            if (blocks.contains(child->tagName())) {
                endLine(false);
            }
            stack.emplace_back(child, 0);
        }
    }
    // Text after the last block has no border to end it, so it is added here.
    endLine(false);
    return lines;
}

// The lines "<prefix>1<suffix>" to "<prefix><count><suffix>".
QStringList numbered(const QString& prefix, int count, const QString& suffix = {})
{
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        lines.append(prefix + QString::number(i) + suffix);
    }
    return lines;
}

// Each level's opening markup, with the level's number for %1.
QString levels(const QString& open, int count)
{
    // For example, "<div>行%1" with a count of 2 gives "<div>行1<div>行2".
    QString html;
    for (int i = 1; i <= count; ++i) {
        html += open.arg(i);
    }
    return html;
}

} // namespace

class TestHtmlDeepNesting final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsedTreesAreCapped_data();
    void parsedTreesAreCapped();
    void handBuiltDeepTree();
    void rawTextKeepsItsTextAtTheCap_data();
    void rawTextKeepsItsTextAtTheCap();
    void hostileShapesGiveSmallTrees_data();
    void hostileShapesGiveSmallTrees();
    void nestedTextKeepsItsLines_data();
    void nestedTextKeepsItsLines();
};

void TestHtmlDeepNesting::parsedTreesAreCapped_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("document");

    QTest::newRow("div fragment") << QStringLiteral("div") << false;
    QTest::newRow("div document") << QStringLiteral("div") << true;
    QTest::newRow("b fragment") << QStringLiteral("b") << false;
    // A tag the HTML standard does not know has to be capped like the others.
    QTest::newRow("unknown tag fragment") << QStringLiteral("dice") << false;
}

void TestHtmlDeepNesting::parsedTreesAreCapped()
{
    QFETCH(QString, tag);
    QFETCH(bool, document);

    // Every level carries one letter t, so a level whose text got lost would show in the length of
    // the whole text.
    const QString open = QLatin1Char('<') + tag + QLatin1String(" class=x>t");
    const QString close = QLatin1String("</") + tag + QLatin1Char('>');
    const QString html = nested(open, close, QStringLiteral("<span id=core>\u4e2d</span>"));
    std::unique_ptr<HtmlNode> root = document ? parseHtmlDocument(html) : parseHtmlFragment(html);

    QVERIFY(depthOf(*root) <= kHtmlMaxDepth);
    const QString text = root->textContent();
    // One t for each level plus the single character in the innermost span.
    QCOMPARE(text.size(), kNesting + 1);
    QVERIFY(text.endsWith(QStringLiteral("t\u4e2d")));
    QVERIFY(root->querySelector(QStringLiteral("span#core")));
    // Mixes descendant and child steps, so the matcher has to climb through many ancestors that
    // all have class x.
    QCOMPARE(root->querySelector(QStringLiteral(".x .x > .x #core"))->id(), QStringLiteral("core"));
    // There is no table in the tree, so the search has to try the ancestors and give up with null.
    QCOMPARE(root->querySelector(QStringLiteral("table .x span")), nullptr);
    QVERIFY(!root->elementsByTagName(tag).isEmpty());

    const QString serialized = root->outerHtml();
    // Writing out a capped tree and parsing it again must change nothing: both the text and the
    // markup have to come out the same.
    const std::unique_ptr<HtmlNode> again =
        document ? parseHtmlDocument(serialized) : parseHtmlFragment(serialized);
    QCOMPARE(again->textContent(), text);
    QCOMPARE(again->outerHtml(), serialized);

    std::unique_ptr<HtmlNode> copy = root->clone();
    // The original is destroyed before the copy is read, so the copy may not share nodes with it.
    root.reset();
    QCOMPARE(copy->textContent(), text);
}

void TestHtmlDeepNesting::handBuiltDeepTree()
{
    auto root = HtmlNode::createElement(QStringLiteral("div"));
    HtmlNode* tip = root.get();
    // appendChild() applies no cap, so this chain really is kNesting levels deep, unlike the
    // parsed trees. Each call returns the new child, which becomes the next parent.
    for (int i = 0; i < kNesting; ++i) {
        tip = tip->appendChild(HtmlNode::createElement(QStringLiteral("b")));
    }
    tip->setAttribute(QStringLiteral("id"), QStringLiteral("tip"));
    // An ampersand shows that text is escaped on output: it reads "&" as text content and "&amp;"
    // in the markup.
    tip->appendChild(HtmlNode::createText(QStringLiteral("&")));

    QCOMPARE(root->textContent(), QStringLiteral("&"));
    QCOMPARE(root->elementById(u"tip"), tip);
    QCOMPARE(root->querySelector(QStringLiteral("div > b #tip")), tip);

    const QString html = root->outerHtml();
    // The innermost b has the id, so kNesting - 1 plain start tags and that one match the kNesting
    // end tags.
    QCOMPARE(html, QStringLiteral("<div>") + QStringLiteral("<b>").repeated(kNesting - 1) +
                       QStringLiteral("<b id=\"tip\">&amp;") +
                       QStringLiteral("</b>").repeated(kNesting) + QStringLiteral("</div>"));

    std::unique_ptr<HtmlNode> copy = root->clone();
    root.reset();
    QCOMPARE(copy->outerHtml(), html);
}

void TestHtmlDeepNesting::rawTextKeepsItsTextAtTheCap_data()
{
    QTest::addColumn<int>("unclosed");
    // A few levels past the cap, where an error of one or two levels in the parser would show.
    QTest::newRow("just past the cap") << kHtmlMaxDepth + 4;
    QTest::newRow("far past the cap") << kNesting;
}

void TestHtmlDeepNesting::rawTextKeepsItsTextAtTheCap()
{
    QFETCH(int, unclosed);
    // The divs are never closed, so the script, the textarea and the last paragraph all arrive
    // when the tree is already at its cap.
    const QString html = QStringLiteral("<div>").repeated(unclosed) +
                         QStringLiteral("<script id=data>{\"a\": \"<b>\"}</script>"
                                        "<textarea id=area>x <i>y</i></textarea><p>after");
    const std::unique_ptr<HtmlNode> root = parseHtmlDocument(html);
    QVERIFY(depthOf(*root) <= kHtmlMaxDepth + 1);
    const HtmlNode* script = root->elementById(u"data");
    QVERIFY(script);
    // The b tag inside the script is plain characters: it must neither become an element nor be
    // escaped on output.
    QCOMPARE(script->innerHtml(), QStringLiteral("{\"a\": \"<b>\"}"));
    QCOMPARE(root->elementById(u"area")->textContent(), QStringLiteral("x <i>y</i>"));
    // Text after the raw elements must not be swallowed by them.
    QVERIFY(root->textContent().endsWith(QStringLiteral("after")));
}

void TestHtmlDeepNesting::hostileShapesGiveSmallTrees_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    const QString tables = QStringLiteral("<table><tr><td>");
    // Each table sits in a cell of the one before, so one level of the markup stands for several
    // levels of elements.
    QTest::newRow("tables in cells")
        << nested(tables, QStringLiteral("</td></tr></table>"), QStringLiteral("x"))
        << QStringLiteral("x");
    QTest::newRow("tables in cells, each with a word")
        << QStringLiteral("<table><tr><td>a").repeated(kNesting)
        << QStringLiteral("a").repeated(kNesting);
    // Each level adds c from the caption and h from the header cell, while the td holds only the
    // next table.
    QTest::newRow("tables in cells, rows and captions")
        << QStringLiteral("<table><caption>c</caption><tbody><tr><th>h<td>").repeated(kNesting)
        << QStringLiteral("ch").repeated(kNesting);
    // The HTML standard turns an end tag of a paragraph that is not open into an empty paragraph.
    // Here those elements have to stay few, while each newline between the tags is kept.
    QTest::newRow("stray paragraph ends")
        << QStringLiteral("<p>a</p>") + QStringLiteral("</p>\n").repeated(3 * kNesting) +
               QStringLiteral("<p>b</p>")
        << QStringLiteral("a") + QStringLiteral("\n").repeated(3 * kNesting) + QStringLiteral("b");
    QTest::newRow("stray paragraph ends deep inside")
        << QStringLiteral("<div>").repeated(kNesting) +
               QStringLiteral("</p>").repeated(3 * kNesting) + QStringLiteral("b")
        << QStringLiteral("b");
}

// Markup that would make a node per tag past the cap, or an empty paragraph per stray end tag,
// gives a tree of a few times the cap's size; the text stays.
void TestHtmlDeepNesting::hostileShapesGiveSmallTrees()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    const std::unique_ptr<HtmlNode> root = parseHtmlFragment(html);
    QVERIFY(depthOf(*root) <= kHtmlMaxDepth + 1);
    // The bound depends on the cap alone and not on kNesting, so the tree may not grow with the
    // length of the markup.
    QVERIFY2(elementCount(*root) <= 4 * kHtmlMaxDepth,
             qPrintable(QString::number(elementCount(*root))));
    QCOMPARE(root->textContent(), text);
}

void TestHtmlDeepNesting::nestedTextKeepsItsLines_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("lines");
    // Deeper than the tree's cap and than the bound the parser reads to, so that both the
    // levels flattened into the deepest element and those never given to the parser are seen.
    constexpr int kLevels = 3 * kHtmlMaxDepth;
    QTest::newRow("details with summaries")
        << levels(QStringLiteral("<details open><summary>第 %1 层</summary>"), kLevels) +
               QStringLiteral("<p>最里面</p>") + QStringLiteral("</details>").repeated(kLevels)
        << numbered(QStringLiteral("第 "), kLevels, QStringLiteral(" 层")) +
               QStringList{QStringLiteral("最里面")};
    QTest::newRow("unclosed divs, a word in each")
        << levels(QStringLiteral("<div>行%1"), kLevels) << numbered(QStringLiteral("行"), kLevels);
    // The words come while the levels are being closed, so the breaks have to come from end tags,
    // including those of flattened levels.
    QTest::newRow("closed divs, a word after each")
        << QStringLiteral("<div>").repeated(kLevels) + QStringLiteral("里") +
               levels(QStringLiteral("</div>后%1"), kLevels)
        << QStringList{QStringLiteral("里")} + numbered(QStringLiteral("后"), kLevels);
    // The b and i share a paragraph, so level 3 must read "段3" on a single line.
    QTest::newRow("quotes and paragraphs, inline markup inside")
        << levels(QStringLiteral("<blockquote><p><b>段</b><i>%1</i></p>\n"), kLevels)
        << numbered(QStringLiteral("段"), kLevels);
    QTest::newRow("spans stay on one line")
        << QStringLiteral("<p>") + levels(QStringLiteral("<span>字"), kLevels)
        << QStringList{QStringLiteral("字").repeated(kLevels)};
    // Each b stays open and each i is closed, so the depth grows by one per repeat while the text
    // runs on as "abab".
    QTest::newRow("bold and italic stay on one line")
        << QStringLiteral("<p>") + QStringLiteral("<b>a<i>b</i>").repeated(kLevels)
        << QStringList{QStringLiteral("ab").repeated(kLevels)};
}

// Blocks nested past the cap keep their texts on lines of their own, and inline elements
// past it put no line between theirs.
void TestHtmlDeepNesting::nestedTextKeepsItsLines()
{
    QFETCH(QString, html);
    QFETCH(QStringList, lines);
    const std::unique_ptr<HtmlNode> root = parseHtmlFragment(html);
    QVERIFY(depthOf(*root) <= kHtmlMaxDepth + 1);
    const QStringList got = linesOf(*root);
    // Compares only the part both lists have, so the first differing line is reported with its
    // number before the plain count check below.
    for (qsizetype i = 0; i < std::min(got.size(), lines.size()); ++i) {
        QVERIFY2(got[i] == lines[i], qPrintable(QStringLiteral("line %1: \"%2\", not \"%3\"")
                                                    .arg(i + 1)
                                                    .arg(got[i].left(40), lines[i])));
    }
    QCOMPARE(got.size(), lines.size());
}

QTEST_APPLESS_MAIN(TestHtmlDeepNesting)
#include "test_html_deep_nesting.moc"
