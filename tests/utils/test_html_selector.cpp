/*
 * Runs CSS selectors over one small piece of markup and compares the ids of the matched elements,
 * in order, with expected lists. Each test parses kFixture anew, so no tree is shared between
 * tests or rows. The two data functions feed valid and malformed selectors to their tests, one row
 * at a time. The remaining tests start a search from an inner element and try the lookups that
 * take an id, tag, class or attribute instead of a selector.
 */
#include "utils/html/html_parser.h"
#include "utils/html/html_selector.h"

#include <QtTest>

namespace {

// Document order of the ids is post1, p1, a1, q1, qd, p2, s1, d1, post2, i1, b1, and the expected
// lists rely on it. Values are written bare, in single quotes and empty, and one .post lies inside
// another. A new element or class here can change the result of many rows.
const QString kFixture = QStringLiteral(
    "<div id=post1 class='post first' data-pid=1>"
    "  <p id=p1 class=text>a <a id=a1 href='/u/1' class=user>u</a></p>"
    "  <blockquote id=q1 class=quote>"
    "    <div id=qd class=post><p id=p2>b <span id=s1 class='user hot' style='color:red'>x</span>"
    "    </p></div>"
    "  </blockquote>"
    "  <dice id=d1 count=2 faces=6></dice>"
    "</div>"
    "<div id=post2 class=post data-pid=2><img id=i1 src='http://x/a.png' alt=''><br id=b1></div>");

// Every element of kFixture has its own id, so the list tells exactly which nodes matched and also
// shows duplicates or a wrong order.
QStringList idsOf(const QList<HtmlNode*>& nodes)
{
    QStringList ids;
    for (const HtmlNode* node : nodes) {
        ids.append(node->id());
    }
    return ids;
}

} // namespace

class TestHtmlSelector final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the rows of a test by the suffix _data and then calls the test once per row,
    // so both names have to change together.
    void selects_data();
    void selects();
    void invalidSelectorsMatchNothing_data();
    void invalidSelectorsMatchNothing();
    void scopedToDescendants();
    void lookups();
};

void TestHtmlSelector::selects_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QStringList>("ids");

    // Splitting an empty string gives a list with one empty string, which would never equal the
    // empty result of a selector without matches, hence the separate case.
    const auto row = [](const char* name, const QString& selector, const QString& ids) {
        QTest::newRow(name) << selector
                            << (ids.isEmpty() ? QStringList() : ids.split(QLatin1Char(' ')));
    };
    row("tag", QStringLiteral("p"), QStringLiteral("p1 p2"));
    row("tag case", QStringLiteral("DIV#qd"), QStringLiteral("qd"));
    // q1 itself is not in the result, because an element is not its own descendant.
    row("universal", QStringLiteral("blockquote *"), QStringLiteral("qd p2 s1"));
    row("id", QStringLiteral("#s1"), QStringLiteral("s1"));
    row("class", QStringLiteral(".post"), QStringLiteral("post1 qd post2"));
    row("two classes", QStringLiteral(".user.hot"), QStringLiteral("s1"));
    row("attribute", QStringLiteral("[data-pid]"), QStringLiteral("post1 post2"));
    row("bare value", QStringLiteral("[data-pid=2]"), QStringLiteral("post2"));
    row("single quotes", QStringLiteral("[href='/u/1']"), QStringLiteral("a1"));
    row("empty value", QStringLiteral("img[alt=\"\"]"), QStringLiteral("i1"));
    row("compound", QStringLiteral("div.post.first[data-pid=\"1\"]"), QStringLiteral("post1"));
    row("unknown tag", QStringLiteral("dice[faces=\"6\"][count]"), QStringLiteral("d1"));
    row("prefix", QStringLiteral("img[src^=\"http:\"]"), QStringLiteral("i1"));
    row("suffix", QStringLiteral("[src$=\".png\"]"), QStringLiteral("i1"));
    row("substring", QStringLiteral("[style*=red]"), QStringLiteral("s1"));
    row("word", QStringLiteral("[class~=hot]"), QStringLiteral("s1"));
    row("descendant", QStringLiteral(".post p"), QStringLiteral("p1 p2"));
    row("deep descendant", QStringLiteral("#post1 span"), QStringLiteral("s1"));
    row("child", QStringLiteral("#post1 > p"), QStringLiteral("p1"));
    row("child misses grandchild", QStringLiteral("#post1>span"), QString());
    row("child then descendant", QStringLiteral("#post1 > p a"), QStringLiteral("a1"));
    // The only p above s1 is p2, whose parent is qd and not post1, so the child step fails with no
    // other p to try.
    row("backtracking fails", QStringLiteral("#post1 > p span"), QString());
    // Read from the right: s1 is inside p2, p2 is a child of qd, qd is inside q1, and q1 is a
    // child of post1.
    row("long chain", QStringLiteral("div > blockquote .post > p span"), QStringLiteral("s1"));
    // The order of the selectors in the list has no effect: span comes first here, yet s1 comes
    // after p1 and p2.
    row("list in document order", QStringLiteral("span, #post2,p"),
        QStringLiteral("p1 p2 s1 post2"));
    row("spacing", QStringLiteral("  p>a ,\tdice  "), QStringLiteral("a1 d1"));
    row("no match", QStringLiteral("table"), QString());
}

// The validity check keeps a row that expects no match from passing just because its selector was
// rejected. querySelector has to agree with the first entry of querySelectorAll; without a match,
// both sides of that comparison are empty strings.
void TestHtmlSelector::selects()
{
    QFETCH(QString, selector);
    QFETCH(QStringList, ids);

    const auto root = parseHtmlFragment(kFixture);
    QVERIFY(HtmlSelector(selector).isValid());
    QCOMPARE(idsOf(root->querySelectorAll(selector)), ids);
    const HtmlNode* first = root->querySelector(selector);
    QCOMPARE(first ? first->id() : QString(), ids.value(0));
}

void TestHtmlSelector::invalidSelectorsMatchNothing_data()
{
    QTest::addColumn<QString>("selector");

    // The selector serves as its own row name. One bad part makes the whole selector invalid: "p,"
    // and ",p" match nothing, although p alone finds p1 and p2. Pseudo-classes such as
    // :first-child count as invalid too.
    for (const char* selector :
         {"", "  ", "div >", "> p", "p,", ",p", "[x", "[x=]", "[x=\"a]", ".", "#", "p:first-child",
          "a..b", "p >> a", "[=x]", "div!", "[x!=y]", "p\\"}) {
        QTest::newRow(selector) << QString::fromLatin1(selector);
    }
}

void TestHtmlSelector::invalidSelectorsMatchNothing()
{
    QFETCH(QString, selector);

    const auto root = parseHtmlFragment(kFixture);
    const HtmlSelector compiled(selector);
    QVERIFY(!compiled.isValid());
    // p1 is a p, so a selector like "p," would match it here if its readable part were still used.
    QVERIFY(!compiled.matches(*root->elementById(u"p1")));
    QVERIFY(root->querySelectorAll(selector).isEmpty());
    QCOMPARE(root->querySelector(selector), nullptr);
}

void TestHtmlSelector::scopedToDescendants()
{
    const auto root = parseHtmlFragment(kFixture);
    const HtmlNode* quote = root->elementById(u"q1");
    // From the root this selector would also find post1, p1 and post2, which lie outside q1.
    QCOMPARE(idsOf(quote->querySelectorAll(QStringLiteral("div, p"))),
             QStringList({QStringLiteral("qd"), QStringLiteral("p2")}));
    // Ancestors outside the scope still take part in matching.
    QCOMPARE(idsOf(quote->querySelectorAll(QStringLiteral("#post1 .quote p"))),
             QStringList({QStringLiteral("p2")}));
    // Tests the element itself, without searching below it.
    QVERIFY(HtmlSelector(QStringLiteral("blockquote.quote")).matches(*quote));
}

void TestHtmlSelector::lookups()
{
    const auto root = parseHtmlFragment(kFixture);
    QCOMPARE(root->elementById(u"s1")->tagName(), QStringLiteral("span"));
    QCOMPARE(root->elementById(u"missing"), nullptr);
    // The upper-case name finds elements written in lower case.
    QCOMPARE(idsOf(root->elementsByTagName(u"DIV")),
             QStringList({QStringLiteral("post1"), QStringLiteral("qd"), QStringLiteral("post2")}));
    QCOMPARE(idsOf(root->elementsByClassName(u"user")),
             QStringList({QStringLiteral("a1"), QStringLiteral("s1")}));
    QCOMPARE(idsOf(root->elementsByAttribute(u"data-pid")),
             QStringList({QStringLiteral("post1"), QStringLiteral("post2")}));
    // The form with two arguments compares the value too, and an empty value matches the attribute
    // that is present but empty.
    QCOMPARE(idsOf(root->elementsByAttribute(u"alt", u"")), QStringList({QStringLiteral("i1")}));
    QVERIFY(root->elementsByAttribute(u"data-pid", u"3").isEmpty());
}

// The Q_OBJECT class is defined in this source file, so its generated moc code has to be included
// after it.
QTEST_APPLESS_MAIN(TestHtmlSelector)
#include "test_html_selector.moc"
