/*
 * Checks the HtmlNode tree: attributes and classes, moving children between parents, and cloning.
 * Trees come from parseHtmlFragment or are built by hand with createElement and createText.
 * Parents own their children through std::unique_ptr, while the raw pointers kept by the tests are
 * only views, valid as long as some owner keeps the node alive.
 */
#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"

#include <QtTest>

class TestHtmlNode final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void attributesKeepSourceOrder();
    void classes_data();
    void classes();
    void insertTakeAndReplaceChildren();
    void rejectsForeignChildren();
    void cloneIsDeepAndIndependent();
};

void TestHtmlNode::attributesKeepSourceOrder()
{
    // The second z is dropped and the first value kept, and A is stored as a, so three attributes
    // remain in source order.
    const auto root = parseHtmlFragment(QStringLiteral("<a z=1 href=/x A=2 z=dup>t</a>"));
    HtmlNode* a = root->childAt(0);
    QCOMPARE(a->attributes(),
             QList<HtmlNode::Attribute>({{QStringLiteral("z"), QStringLiteral("1")},
                                         {QStringLiteral("href"), QStringLiteral("/x")},
                                         {QStringLiteral("a"), QStringLiteral("2")}}));
    QVERIFY(a->hasAttribute(u"HREF"));
    QCOMPARE(a->attribute(u"href"), QStringLiteral("/x"));
    QCOMPARE(a->attribute(u"missing"), QString());

    // Setting an existing attribute changes it in place, so href stays before a. A new one goes to
    // the end with its name in lower case, which gives href, a, target once z is gone.
    a->setAttribute(QStringLiteral("href"), QStringLiteral("/y"));
    a->setAttribute(QStringLiteral("Target"), QStringLiteral("_blank"));
    QVERIFY(a->removeAttribute(u"z"));
    QVERIFY(!a->removeAttribute(u"z"));
    QCOMPARE(a->outerHtml(), QStringLiteral("<a href=\"/y\" a=\"2\" target=\"_blank\">t</a>"));
}

void TestHtmlNode::classes_data()
{
    QTest::addColumn<QString>("classAttribute");
    QTest::addColumn<QStringList>("classes");

    QTest::newRow("none") << QString() << QStringList();
    QTest::newRow("one") << QStringLiteral("post") << QStringList({QStringLiteral("post")});
    QTest::newRow("spaces") << QStringLiteral("\t a  b\nc ")
                            << QStringList(
                                   {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
}

void TestHtmlNode::classes()
{
    QFETCH(QString, classAttribute);
    QFETCH(QStringList, classes);

    auto div = HtmlNode::createElement(QStringLiteral("div"));
    // A null string stands for a div without a class attribute, so that row tests a missing
    // attribute and not one with an empty value.
    if (!classAttribute.isNull()) {
        div->setAttribute(QStringLiteral("class"), classAttribute);
    }
    QCOMPARE(div->classes(), classes);
    for (const QString& name : classes) {
        QVERIFY(div->hasClass(name));
    }
    // Only whole single names match: "a b" is two classes, and "pos" is just the start of "post".
    QVERIFY(!div->hasClass(u"a b"));
    QVERIFY(!div->hasClass(u""));
    QVERIFY(!div->hasClass(u"pos"));
}

void TestHtmlNode::insertTakeAndReplaceChildren()
{
    auto root = HtmlNode::createElement(QStringLiteral("div"));
    HtmlNode* b = root->appendChild(HtmlNode::createText(QStringLiteral("b")));
    HtmlNode* a = root->insertChild(0, HtmlNode::createText(QStringLiteral("a")));
    // An index past the end appends, so 99 puts d at index 2, after a and b.
    HtmlNode* d = root->insertChild(99, HtmlNode::createText(QStringLiteral("d")));
    QCOMPARE(root->textContent(), QStringLiteral("abd"));
    QCOMPARE(b->parent(), root.get());
    QCOMPARE(root->indexOf(d), 2);

    // The replaced node is handed back to the caller with its parent cleared. Holding it in old
    // keeps b valid until it is moved into i below.
    std::unique_ptr<HtmlNode> old =
        root->replaceChild(b, HtmlNode::createElement(QStringLiteral("i")));
    QCOMPARE(old.get(), b);
    QCOMPARE(old->parent(), nullptr);
    HtmlNode* i = root->childAt(1);
    i->appendChild(std::move(old));
    QCOMPARE(root->innerHtml(), QStringLiteral("a<i>b</i>d"));

    std::unique_ptr<HtmlNode> taken = root->removeChild(a);
    QCOMPARE(taken.get(), a);
    // Indexes out of range give nullptr, both for taking a child and for looking one up.
    QCOMPARE(root->takeChild(5), nullptr);
    QCOMPARE(root->childAt(-1), nullptr);
    QCOMPARE(root->innerHtml(), QStringLiteral("<i>b</i>d"));

    root->removeAllChildren();
    QCOMPARE(root->childCount(), 0);
    QCOMPARE(root->textContent(), QString());
}

void TestHtmlNode::rejectsForeignChildren()
{
    auto root = HtmlNode::createElement(QStringLiteral("div"));
    auto other = HtmlNode::createElement(QStringLiteral("p"));
    HtmlNode* stranger = other->appendChild(HtmlNode::createText(QStringLiteral("x")));

    QCOMPARE(root->indexOf(stranger), -1);
    // A node under another parent is refused: the calls return nullptr and stranger stays with
    // other, so neither tree changes.
    QCOMPARE(root->removeChild(stranger), nullptr);
    QCOMPARE(root->replaceChild(stranger, HtmlNode::createText(QString())), nullptr);
    QCOMPARE(stranger->parent(), other.get());
    QCOMPARE(root->childCount(), 0);
}

void TestHtmlNode::cloneIsDeepAndIndependent()
{
    const auto root = parseHtmlFragment(
        QStringLiteral("<div id=a class=x><p>one<b>two</b></p><!--c--><dice n=1></dice></div>"));
    const HtmlNode* original = root->childAt(0);
    std::unique_ptr<HtmlNode> copy = original->clone();
    QCOMPARE(copy->parent(), nullptr);
    QCOMPARE(copy->outerHtml(), original->outerHtml());
    // The parent pointers inside the copy must lead to the copy, not back into the original tree.
    QCOMPARE(copy->childAt(0)->parent(), copy.get());

    copy->setAttribute(QStringLiteral("id"), QStringLiteral("b"));
    // This is the text "one" inside the copied p. Only the copy may change, so the original still
    // reads "onetwo"; the comment node adds nothing to either text.
    copy->childAt(0)->childAt(0)->setData(QStringLiteral("changed"));
    QCOMPARE(original->id(), QStringLiteral("a"));
    QCOMPARE(original->textContent(), QStringLiteral("onetwo"));
    QCOMPARE(copy->textContent(), QStringLiteral("changedtwo"));
}

QTEST_APPLESS_MAIN(TestHtmlNode)
#include "test_html_node.moc"
