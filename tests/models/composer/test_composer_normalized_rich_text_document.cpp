/*
 * Checks the exact HTML that ComposerNormalizedRichTextDocument writes for lists of shared nodes,
 * and how a vote node cleans its constructor arguments. The helpers build small trees from the
 * leaves up, and the toHtml table pairs such trees with the full expected string. Since whole
 * strings are compared, a change in attribute order, quoting or spacing fails a row.
 */
#include "models/composer/composer_normalized_rich_text_document.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Element = ComposerNormalizedRichTextElementNode;

ComposerNormalizedNodePtr text(const QString& value)
{
    return std::make_shared<ComposerNormalizedRichTextTextNode>(value);
}

// Attributes and children are taken by value and moved into the node, so a caller can pass
// temporaries; leaving both out gives a bare element.
ComposerNormalizedNodePtr element(const QString& tag, Element::Attributes attributes = {},
                                  ComposerNormalizedNodeList children = {})
{
    return std::make_shared<Element>(tag, std::move(attributes), std::move(children));
}

} // namespace

Q_DECLARE_METATYPE(ComposerNormalizedNodeList)

class TestComposerNormalizedRichTextDocument final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toHtml_data()
    {
        QTest::addColumn<ComposerNormalizedNodeList>("nodes");
        QTest::addColumn<QString>("html");
        QTest::newRow("empty") << ComposerNormalizedNodeList() << QString();
        // Text is treated as plain characters, not markup: a typed "&amp;" becomes "&amp;amp;".
        // Quotes need no escape outside an attribute.
        QTest::newRow("text escape keeps quotes, escapes entities again")
            << ComposerNormalizedNodeList{element(u"p"_s, {}, {text(u"<a & \"b\" 'c' &amp;>"_s)})}
            << u"<p>&lt;a &amp; \"b\" 'c' &amp;amp;&gt;</p>"_s;
        QTest::newRow("empty paragraph")
            << ComposerNormalizedNodeList{element(u"p"_s)} << u"<p></p>"_s;
        // A void element has no closing tag, so there is no place for its text child and it is
        // dropped.
        QTest::newRow("void element ignores children")
            << ComposerNormalizedNodeList{element(u"img"_s, {{u"src"_s, u"x"_s}}, {text(u"t"_s)})}
            << u"<img src=\"x\">"_s;
        // Attribute values also escape both kinds of quote, which text nodes leave alone.
        QTest::newRow("attributes in order, escaped")
            << ComposerNormalizedNodeList{element(
                   u"a"_s, {{u"data-vizu-node"_s, u"link"_s}, {u"href"_s, u"?a=1&b='\"'<"_s}})}
            << u"<a data-vizu-node=\"link\" href=\"?a=1&amp;b=&#39;&quot;&#39;&lt;\"></a>"_s;
        // A null value still writes ="" instead of a bare attribute name.
        QTest::newRow("empty attribute value")
            << ComposerNormalizedNodeList{element(u"video"_s, {{u"controls"_s, QString()}})}
            << u"<video controls=\"\"></video>"_s;
        QTest::newRow("blocks without separators")
            << ComposerNormalizedNodeList{element(u"hr"_s), text(u"x"_s),
                                          std::make_shared<ComposerNormalizedDiceNode>(
                                              PelorandDiceEmbedData(2, 6))}
            << u"<hr>x<dice version=\"1\" count=\"2\" faces=\"6\"></dice>"_s;
        // The vote's JSON sits inside an attribute and is escaped twice: the quote in the title
        // becomes \" in JSON, then \&quot; in HTML. The blank type falls back to radio, and the
        // empty choice is kept so that the positions of the others do not shift.
        QTest::newRow("vote")
            << ComposerNormalizedNodeList{std::make_shared<ComposerNormalizedVoteNode>(
                   7, u"T\"中"_s, 1, u"  "_s, QStringList{u" A "_s, u""_s, u"B"_s})}
            << u"<div data-vizu-node=\"vote\" data-vote-id=\"7\" data-vizu-data=\"{&quot;"
               "choices&quot;:[&quot;A&quot;,&quot;&quot;,&quot;B&quot;],&quot;limit&quot;:1,"
               "&quot;title&quot;:&quot;T\\&quot;中&quot;,&quot;type&quot;:&quot;radio&quot;}"
               "\"></div>"_s;
    }

    void toHtml()
    {
        QFETCH(ComposerNormalizedNodeList, nodes);
        QFETCH(QString, html);
        QCOMPARE(ComposerNormalizedRichTextDocument(nodes).toHtml(), html);
    }

    void voteNodeTrims()
    {
        // Type and choices lose their outer blanks, but the title keeps them.
        const ComposerNormalizedVoteNode vote(1, u" t "_s, 3, u" checkbox "_s, {u" a"_s});
        QCOMPARE(vote.type(), u"checkbox"_s);
        QCOMPARE(vote.title(), u" t "_s);
        QCOMPARE(vote.choices(), QStringList{u"a"_s});
        QCOMPARE(vote.dataVizuDataJson(),
                 u"{\"choices\":[\"a\"],\"limit\":3,\"title\":\" t \",\"type\":\"checkbox\"}"_s);
    }
};

QTEST_GUILESS_MAIN(TestComposerNormalizedRichTextDocument)
#include "test_composer_normalized_rich_text_document.moc"
