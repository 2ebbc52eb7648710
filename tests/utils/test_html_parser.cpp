/*
 * Parses short HTML strings with parseHtmlFragment and parseHtmlDocument and checks the tree and
 * its serialized form. A fragment yields a document node with the top-level nodes as its children;
 * a document gains the usual html, head and body. Comparing innerHtml or outerHtml checks
 * structure, names and escaping at once, while the childAt calls pin down single nodes.
 */
#include "utils/html/html_parser.h"

#include <QtTest>

class TestHtmlParser final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fragmentHasTopLevelNodesAsChildren();
    void documentHasHtmlHeadAndBody();
    void fragmentDropsDocumentLevelTags();
    void unknownTagsKeepNameAndAttributes_data();
    void unknownTagsKeepNameAndAttributes();
    void chineseTextAndEntities();
    void textContent();
    void commentsAndWhitespace();
    void implicitStructureIsRepaired();
};

void TestHtmlParser::fragmentHasTopLevelNodesAsChildren()
{
    const auto root = parseHtmlFragment(QStringLiteral("hi <b>there</b><!--c--><p>x</p>"));
    QVERIFY(root->isDocument());
    QCOMPARE(root->childCount(), 4);
    QVERIFY(root->childAt(0)->isText());
    QCOMPARE(root->childAt(0)->data(), QStringLiteral("hi "));
    QVERIFY(root->childAt(1)->isElement(u"b"));
    QVERIFY(root->childAt(2)->isComment());
    QCOMPARE(root->childAt(2)->data(), QStringLiteral("c"));
    QVERIFY(root->childAt(3)->isElement(u"p"));
    QCOMPARE(root->childAt(3)->parent(), root.get());
    QCOMPARE(root->innerHtml(), QStringLiteral("hi <b>there</b><!--c--><p>x</p>"));
}

void TestHtmlParser::documentHasHtmlHeadAndBody()
{
    const auto doc =
        parseHtmlDocument(QStringLiteral("<!DOCTYPE html><title>T</title><p id=a>x</p>"));
    QCOMPARE(doc->childCount(), 2);
    QCOMPARE(doc->childAt(0)->kind(), HtmlNode::Kind::Doctype);
    QCOMPARE(doc->childAt(0)->tagName(), QStringLiteral("html"));
    const HtmlNode* html = doc->childAt(1);
    QVERIFY(html->isElement(u"html"));
    QCOMPARE(html->childCount(), 2);
    QVERIFY(html->childAt(0)->isElement(u"head"));
    QCOMPARE(html->childAt(0)->textContent(), QStringLiteral("T"));
    QVERIFY(html->childAt(1)->isElement(u"body"));
    QCOMPARE(doc->elementById(u"a")->parent(), html->childAt(1));
    QCOMPARE(doc->outerHtml(), QStringLiteral("<!DOCTYPE html><html><head><title>T</title></head>"
                                              "<body><p id=\"a\">x</p></body></html>"));

    // Even a null string gives the three basic elements, but no doctype, since none was written.
    const auto empty = parseHtmlDocument(QString());
    QCOMPARE(empty->outerHtml(), QStringLiteral("<html><head></head><body></body></html>"));
}

void TestHtmlParser::fragmentDropsDocumentLevelTags()
{
    const auto root = parseHtmlFragment(
        QStringLiteral("<html><head><title>t</title></head><body class=b>x</body></html>"));
    // The html, head and body tags vanish, and the class on body with them, but what they held
    // moves up to the top level.
    QCOMPARE(root->innerHtml(), QStringLiteral("<title>t</title>x"));
    QVERIFY(parseHtmlFragment(QString())->children().empty());
}

void TestHtmlParser::unknownTagsKeepNameAndAttributes_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("serialized");

    QTest::newRow("dice")
        << QStringLiteral(
               "<dice version=\"1\" count=\"2\" faces=\"6\" results=\"3,4\" sum=\"7\"></dice>")
        << QStringLiteral("dice")
        << QStringLiteral("<dice version=\"1\" count=\"2\" faces=\"6\" "
                          "results=\"3,4\" sum=\"7\"></dice>");
    QTest::newRow("upper case") << QStringLiteral("<DiCe Count=2>x</DICE>")
                                << QStringLiteral("dice")
                                << QStringLiteral("<dice count=\"2\">x</dice>");
    // The slash doesn't close an unknown HTML element, so q becomes its child and the end tag is
    // added when serializing.
    QTest::newRow("dashed") << QStringLiteral("<forum-quote\tdata-pid='9'/>q")
                            << QStringLiteral("forum-quote")
                            << QStringLiteral("<forum-quote data-pid=\"9\">q</forum-quote>");
    // Each of the three code points in the name is replaced by one U+FFFD, including the one
    // beyond the BMP, which takes two QChars in the source. The name stays one tag.
    QTest::newRow("control characters")
        << QStringLiteral("<x\x1by\x7f\U0001FFFEz>t") << QStringLiteral("x\uFFFDy\uFFFD\uFFFDz")
        << QStringLiteral("<x\uFFFDy\uFFFD\uFFFDz>t</x\uFFFDy\uFFFD\uFFFDz>");
}

void TestHtmlParser::unknownTagsKeepNameAndAttributes()
{
    QFETCH(QString, html);
    QFETCH(QString, tag);
    QFETCH(QString, serialized);

    const auto root = parseHtmlFragment(html);
    const HtmlNode* element = root->childAt(0);
    QVERIFY(element->isElement());
    QCOMPARE(element->tagName(), tag);
    QCOMPARE(root->innerHtml(), serialized);
}

void TestHtmlParser::chineseTextAndEntities()
{
    const auto root = parseHtmlFragment(
        QStringLiteral("<p title=\"\u4f60&quot;\u597d\">\u4e2d\u6587 &amp; &lt;&#x4E2D;&#25991;&gt;"
                       "&nbsp;&copy;&unknown; \U0001F600</p>"));
    const HtmlNode* p = root->childAt(0);
    QCOMPARE(p->attribute(u"title"), QStringLiteral("\u4f60\"\u597d"));
    QCOMPARE(p->textContent(),
             QStringLiteral("\u4e2d\u6587 & <\u4e2d\u6587>\u00a0\u00a9&unknown; \U0001F600"));
    QCOMPARE(root->innerHtml(),
             QStringLiteral("<p title=\"\u4f60&quot;\u597d\">\u4e2d\u6587 &amp; "
                            "&lt;\u4e2d\u6587&gt;&nbsp;\u00a9&amp;unknown; \U0001F600</p>"));
}

void TestHtmlParser::textContent()
{
    const auto root = parseHtmlFragment(
        QStringLiteral("<div>a<b>b<i>c</i></b><!--no--><br>d<script>e</script></div>"));
    // Script text counts and the comment is skipped. Asked directly, as child 2 below, the comment
    // does return its own text.
    QCOMPARE(root->textContent(), QStringLiteral("abcde"));
    QCOMPARE(root->childAt(0)->childAt(1)->textContent(), QStringLiteral("bc"));
    QCOMPARE(root->childAt(0)->childAt(2)->textContent(), QStringLiteral("no"));
}

void TestHtmlParser::commentsAndWhitespace()
{
    const auto root = parseHtmlFragment(QStringLiteral("<ul>\n <li>a</li>\n</ul>"));
    const HtmlNode* ul = root->childAt(0);
    // The line breaks around li are kept as text nodes, so the list has three children and li is
    // at index 1, not 0.
    QCOMPARE(ul->childCount(), 3);
    QVERIFY(ul->childAt(0)->isText());
    QCOMPARE(ul->childAt(0)->data(), QStringLiteral("\n "));
}

void TestHtmlParser::implicitStructureIsRepaired()
{
    // The second p ends the first and table ends the second. The bare td gets its tbody and tr.
    // </b> arrives while i is open, so i is closed with b and opened again around e.
    const auto root =
        parseHtmlFragment(QStringLiteral("<p>a<p>b<table><td>c</table><b><i>d</b>e</i>"));
    QCOMPARE(root->innerHtml(),
             QStringLiteral("<p>a</p><p>b</p><table><tbody><tr><td>c</td></tr></tbody></table>"
                            "<b><i>d</i></b><i>e</i>"));
}

QTEST_APPLESS_MAIN(TestHtmlParser)
#include "test_html_parser.moc"
