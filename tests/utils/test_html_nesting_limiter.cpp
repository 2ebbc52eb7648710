/*
 * Runs HtmlNestingLimiter::apply on markup and checks the result in two ways. Three table-driven
 * tests compare the returned bytes exactly: two with a limit of two open elements, one for the
 * default handling and one for Beyond::drop, and a third with a limit of four and both kinds of
 * input. The last test builds random markup, limits it in each mode and has gumbo parse the
 * result, so the real tree depth is the judge. The rows lean on HTML parsing rules, since an
 * element counts as open or closed according to what the parser does with the tags.
 */
#include "utils/html/html_nesting_limiter.h"

#include <QtTest>

#include <gumbo.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The depth of the tree that the parser builds.
int parsedDepth(const QByteArray& html, bool fragment)
{
    GumboOptions options = kGumboDefaultOptions;
    // A fragment is parsed as the content of a body element, so the depth is measured under the
    // same kind of parse that the limiter was told to expect.
    if (fragment) {
        options.fragment_context = GUMBO_TAG_BODY;
        options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    }
    GumboOutput* output = gumbo_parse_with_options(&options, html.constData(), html.size());
    int deepest = 0;
    // An explicit stack of nodes still to visit replaces recursion, so measuring a very deep tree
    // can't exhaust the call stack. The document node is depth 0; for a document holding one div,
    // html is 1, body 2 and div 3, and text inside the div would be 4.
    std::vector<std::pair<const GumboNode*, int>> pending{{output->document, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        // A node's payload is a union, so the child list may be read only for the kinds that have
        // one. Text and comment nodes give nullptr, which the loop condition below takes as no
        // children.
        const GumboVector* children =
            node->type == GUMBO_NODE_DOCUMENT ? &node->v.document.children
            : node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE
                ? &node->v.element.children
                : nullptr;
        for (unsigned i = 0; children != nullptr && i < children->length; ++i) {
            pending.emplace_back(static_cast<const GumboNode*>(children->data[i]), depth + 1);
        }
    }
    // The output owns every node visited above, so it is released only after the walk, with the
    // options it was parsed with.
    gumbo_destroy_output(&options, output);
    return deepest;
}

// Markup pieces that change how the parser reads what follows.
const char* const kNames[] = {"div",
                              "b",
                              "a",
                              "p",
                              "li",
                              "dd",
                              "option",
                              "optgroup",
                              "select",
                              "table",
                              "tr",
                              "td",
                              "tbody",
                              "caption",
                              "col",
                              "template",
                              "svg",
                              "math",
                              "g",
                              "desc",
                              "title",
                              "mi",
                              "annotation-xml",
                              "applet",
                              "h1",
                              "h2",
                              "frameset",
                              "script",
                              "style",
                              "textarea",
                              "plaintext",
                              "noscript",
                              "br",
                              "img",
                              "html",
                              "head",
                              "dice",
                              "font",
                              "form"};
// Each non-empty piece starts with a space so that it can follow a tag name directly. Several look
// like something they aren't: in " a= b=\"" the quote belongs to an unquoted value and opens
// nothing, and in " a=b/" the slash is part of the value, while " /" does make the tag
// self-closing.
const char* const kAttributes[] = {
    "", " a=b", " a= b=\"", " a\"=x", " x='>'", " color=r", " encoding=text/html", " a=b/", " /"};
// Pieces are joined without separators, so neighbours can merge into new markup: "<" followed by
// "x" starts a tag named x. Comment and CDATA openers and closers are separate pieces, so one may
// swallow any number of tags before its end turns up.
const char* const kOthers[] = {"x",         "<!--", "-->", "--!>", "<!-->",
                               "<![CDATA[", "]]>",  "</>", "<?x>", "\"",
                               "'",         ">",    "<",   "</ >", "<!--<script>"};

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. Renaming one of a pair without the other leaves the test without its
// rows.
class TestHtmlNestingLimiter final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void limitsOpenElements_data();
    void limitsOpenElements();
    void dropsTagsPastTheLimit_data();
    void dropsTagsPastTheLimit();
    void followsTheParser_data();
    void followsTheParser();
    void hostileMarkupStaysShallow();
};

void TestHtmlNestingLimiter::limitsOpenElements_data()
{
    // QFETCH looks columns up by name and type, so these must match the variables in
    // limitsOpenElements.
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("expected");

    // All rows use a limit of two open elements.
    QTest::newRow("shallow") << QByteArray("<div><b>x</b></div><div><i>y</i></div>")
                             << QByteArray("<div><b>x</b></div><div><i>y</i></div>");
    // div and B fill the limit, so i, the third, is closed right after its start tag and x lands
    // in B. The source's own </i> stays and closes nothing. After </b> only div is open, so u fits
    // and keeps its text.
    QTest::newRow("deep") << QByteArray("<div><B class=a><i>x</i></b><u>y</u></div>")
                          << QByteArray("<div><B class=a><i></i>x</i></b><u>y</u></div>");
    QTest::newRow("unknown and unclosed")
        << QByteArray("<dice><dice><dice n='>'><dice>")
        << QByteArray("<dice><dice><dice n='>'></dice><dice></dice>");
    // An element counts as closed only where the parser surely closes it.
    QTest::newRow("misnested end tag leaves the elements open")
        << QByteArray("<div><b></div><div><i>z") << QByteArray("<div><b></div><div></div><i></i>z");
    // A new p ends the open p, li ends the p and then the earlier li, and br and img never stay
    // open. Only li and b are open when i arrives, which makes it the third.
    QTest::newRow("implied ends and void elements")
        << QByteArray("<p>a<p>b<li>c<br><img><li>d<b>e<i>")
        << QByteArray("<p>a<p>b<li>c<br><img><li>d<b>e<i></i>");
    // The search for an open dice stops at div, so the parser ignores </dice>. Both elements stay
    // open and the next dice is past the limit.
    QTest::newRow("end tag the parser ignores")
        << QByteArray("<dice><div></dice><dice>") << QByteArray("<dice><div></dice><dice></dice>");
    // object bounds the scope in which </div> looks for its element, so the end tag does nothing
    // and two elements remain open.
    QTest::newRow("end tag beyond a scope boundary")
        << QByteArray("<div><object></div><div>") << QByteArray("<div><object></div><div></div>");
    QTest::newRow("heading end tag closes the nearest heading")
        << QByteArray("<h1><div><h2></h1><p>") << QByteArray("<h1><div><h2></h2></h1><p></p>");
    // input is void in HTML but an ordinary element inside svg, so here it would stay open as the
    // third and needs an end tag.
    QTest::newRow("elements nest in svg")
        << QByteArray("<svg><a><input>") << QByteArray("<svg><a><input></input>");
    QTest::newRow("optgroups nest") << QByteArray("<optgroup><optgroup><optgroup>")
                                    << QByteArray("<optgroup><optgroup><optgroup></optgroup>");
    // Inside the script, "<!--<script>" makes the first </script> part of the text; the second one
    // ends the element. A scan that stopped at the first would take the next "<!--" for a comment
    // and miss div, b and i.
    QTest::newRow("escaped script text")
        << QByteArray("<script><!--<script></script><!--</script><div><b><i>-->")
        << QByteArray("<script><!--<script></script><!--</script><div><b><i></i>-->");
    // p leaves svg, so the script is an HTML one and its "<!--" is plain text. Read as svg
    // content, it would open a comment that hides the tags up to "-->".
    QTest::newRow("script after leaving svg")
        << QByteArray("<svg><p><script><!--</script><div><b><i>-->")
        << QByteArray("<svg><p><script><!--</script><div><b><i></i>-->");
    // The expected result ends before </div>: where an end tag would close elements across svg,
    // the rest of the input is cut off.
    QTest::newRow("end tag closing through svg")
        << QByteArray("<div><svg><g></div><section>") << QByteArray("<div><svg><g></g>");
    // The parser ignores a style start tag in a select, so what follows is markup and not raw
    // text; </select> counts, and i is the third open element.
    QTest::newRow("style inside a select is dropped")
        << QByteArray("<select><style></select><div><b><i></style>")
        << QByteArray("<select><style></select><div><b><i></i></style>");
    // svg is still counted after </svg> here, so with the first g the limit is reached and the
    // other two come out empty.
    QTest::newRow("svg after an empty end tag keeps open")
        << QByteArray("</><svg></svg><g><g><g>") << QByteArray("</><svg></svg><g><g></g><g></g>");
    QTest::newRow("comments and raw text")
        << QByteArray("<div><!--<b><i>--><script><b><i></script><style></STYLE><u>")
        << QByteArray("<div><!--<b><i>--><script><b><i></script><style></STYLE><u>");
    QTest::newRow("raw text then deep") << QByteArray("<div><textarea></div></textarea><b><i>")
                                        << QByteArray("<div><textarea></div></textarea><b><i></i>");
    // In svg a trailing slash really closes the element, so the count stays at one. The next row
    // is the contrast: HTML ignores the slash on div, so three would nest.
    QTest::newRow("foreign self-closing")
        << QByteArray("<svg><g/><g/><path/></svg>") << QByteArray("<svg><g/><g/><path/></svg>");
    QTest::newRow("html self-closing nests")
        << QByteArray("<div/><div/><div/>") << QByteArray("<div/><div/><div/></div>");
    QTest::newRow("quote inside an unquoted value")
        << QByteArray("<p a= b=\"><div><b><i>") << QByteArray("<p a= b=\"><div><b><i></i>");
    QTest::newRow("quote inside an attribute name")
        << QByteArray("<p a\"=x><div><b><i>\"") << QByteArray("<p a\"=x><div><b><i></i>\"");
    QTest::newRow("comment ended by --!>")
        << QByteArray("<!-- --!><div><b><i>-->") << QByteArray("<!-- --!><div><b><i></i>-->");
    // "<!-->" and "<!--->" are each a complete comment, so the tags after them are live and the
    // last "-->" is text.
    QTest::newRow("abrupt comments")
        << QByteArray("<!--><!---><div><b><i>-->") << QByteArray("<!--><!---><div><b><i></i>-->");
    // The slash belongs to the value "b/", so the first g stays open and, with svg, uses up the
    // limit.
    QTest::newRow("slash ending an unquoted value")
        << QByteArray("<svg><g a=b/><g><g>") << QByteArray("<svg><g a=b/><g></g><g></g>");
    QTest::newRow("cdata in foreign content")
        << QByteArray("<svg><![CDATA[ > <g> ]]><g>") << QByteArray("<svg><![CDATA[ > <g> ]]><g>");
    // The input ends inside the attribute value, so the parser never creates the i element and
    // nothing has to be closed.
    QTest::newRow("truncated") << QByteArray("<div><b><i attr=\"")
                               << QByteArray("<div><b><i attr=\"");
}

void TestHtmlNestingLimiter::limitsOpenElements()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, expected);

    QCOMPARE(HtmlNestingLimiter::apply(html, 2, HtmlNestingLimiter::Input::document), expected);
}

void TestHtmlNestingLimiter::dropsTagsPastTheLimit_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("expected");

    // All rows use a limit of two open elements.
    QTest::newRow("shallow") << QByteArray("<div><b>x</b></div>")
                             << QByteArray("<div><b>x</b></div>");
    // The start tags of p and form go, quoted ">" included, while x, y and the now unmatched </p>
    // stay.
    QTest::newRow("blocks past the limit go, their text stays")
        << QByteArray("<div><DIV class=a><p title='>'>x</p><form>y")
        << QByteArray("<div><DIV class=a>x</p>y");
    QTest::newRow("other elements past the limit stay, empty")
        << QByteArray("<div><b><i>x<span>y") << QByteArray("<div><b><i></i>x<span></span>y");
    QTest::newRow("elements with a mode of their own stay, empty")
        << QByteArray("<div><b><select><option><template>")
        << QByteArray("<div><b><select></select><option></option><template></template>");
    QTest::newRow("foreign elements stay, empty")
        << QByteArray("<svg><g><g><g>") << QByteArray("<svg><g><g></g><g></g>");
    QTest::newRow("raw text past the limit keeps its text")
        << QByteArray("<div><b><script><i></script>") << QByteArray("<div><b><script><i></script>");
    QTest::newRow("tag the input ends in")
        << QByteArray("<div><b><i title=\"") << QByteArray("<div><b><i title=\"");
    // Nested tables that were left out are counted: the first two </table> tags belong to the
    // inner and outer table and go with them. The last </table> and </td> match nothing that was
    // left out, so they stay.
    QTest::newRow("a table past the limit goes with its table markup, its text stays")
        << QByteArray("<div><p><TABLE><tr><td>x<table><caption>c<tr><th>y</th></tr></table>"
                      "</td><col></tr></table>z</table></td>")
        << QByteArray("<div><p>xcyz</table></td>");
    // The table alone would be second and fit, but its row and cell would not, so the whole table
    // structure goes and x stays.
    QTest::newRow("a table whose cells would be past the limit goes")
        << QByteArray("<b><table><tr><td>x</td></tr></table></b>") << QByteArray("<b>x</b>");
    // The parser makes an empty paragraph for a </p> that has none to end, so repeated ones would
    // add elements. White space doesn't break a run: the first three collapse to one, then b and
    // later x each start a new run.
    QTest::newRow("paragraph ends without a paragraph, one per run")
        << QByteArray("<div></p></P>\n </p><b></b></p></p>x</p>")
        << QByteArray("<div></p>\n <b></b></p>x</p>");
    QTest::newRow("paragraph ends that end a paragraph stay")
        << QByteArray("<p>a</p></p></p><p>b</p>") << QByteArray("<p>a</p></p><p>b</p>");
    // Without the dropped block tags a, b and c would run together. DIV and section each turn into
    // a <br>; p adds none, since only a newline separates it from the section.
    QTest::newRow("blocks left out after text leave one line break a run")
        << QByteArray("<div><div>a<DIV>b<section>\n<p>c</p></section>d")
        << QByteArray("<div><div>a<br>b<br>\nc</p></section>d");
    QTest::newRow("a line break where a block left out ends, none before the first text nor "
                  "after a block that ended")
        << QByteArray("<div><details><summary>a</summary><details><summary>b</details></details>"
                      "<details><summary>c")
        << QByteArray("<div><details>a<br></summary>b</details></details><details>c");
    // i and span past the limit are inline, so their text simply follows on; the dropped div is a
    // block and puts a <br> before d.
    QTest::newRow("inline elements left empty give no line break")
        << QByteArray("<div><b>a<i>b</i><span>c</span><div>d")
        << QByteArray("<div><b>a<i></i>b</i><span></span>c</span><br>d");
}

void TestHtmlNestingLimiter::dropsTagsPastTheLimit()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, expected);

    QCOMPARE(HtmlNestingLimiter::apply(html, 2, HtmlNestingLimiter::Input::document,
                                       HtmlNestingLimiter::Beyond::drop),
             expected);
}

void TestHtmlNestingLimiter::followsTheParser_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<bool>("fragment");
    QTest::addColumn<QByteArray>("expected");

    // All rows use a limit of four open elements.
    const QByteArray tables = "<svg><table><table><table><table><table>";
    // The same input gives different results by context. In a fragment, tables nest inside svg, so
    // svg and three tables make four and the last two come out empty. In a document, a table
    // leaves svg and each new one closes the one before, so nothing gets deep.
    QTest::newRow("tables in svg nest in a fragment")
        << tables << true << QByteArray("<svg><table><table><table><table></table><table></table>");
    QTest::newRow("tables end svg content in a document") << tables << false << tables;
    // </g a=b> is not counted as closing g. With svg and the first g still open, two more g reach
    // four and the last is emptied.
    QTest::newRow("end tag with attributes closes no svg element")
        << QByteArray("<svg><g></g a=b><g><g><g>") << false
        << QByteArray("<svg><g></g a=b><g><g><g></g>");
    QTest::newRow("html elements inside svg")
        << QByteArray("<svg><desc><div><b></div></desc><style><g>") << false
        << QByteArray("<svg><desc>");
    // </p> closes b but leaves it to be reopened at the next text, which here is inside svg. The
    // result is cut just before that x.
    QTest::newRow("text reopening formatting inside svg")
        << QByteArray("<p><b></p><svg><title>x</title><style><g>") << false
        << QByteArray("<p><b></p><svg><title>");
    // Here the formatting element a is still open, so text has nothing to reopen and no cut is
    // needed. a, svg, style and g make exactly four, and the slash in href=/ is part of the value.
    QTest::newRow("text in svg inside formatting")
        << QByteArray("<a href=/><svg><title>x</title><style><g></style></svg></a>") << false
        << QByteArray("<a href=/><svg><title>x</title><style><g></style></svg></a>");
    // After col the template accepts only column content, so the parser drops the later start tags
    // and none of them counts. In the next row b has already made it body content, so col is the
    // one dropped and the divs are style text.
    QTest::newRow("template holding columns drops start tags")
        << QByteArray("<template><col><div><b><i><u><s>") << false
        << QByteArray("<template><col><div><b><i><u><s>");
    QTest::newRow("col late in a template is dropped")
        << QByteArray("<template><b></b><col><style><div><div><div><div></style>") << false
        << QByteArray("<template><b></b><col><style><div><div><div><div></style>");
    // The parser ignores a div in a frameset; the expected result ends before it.
    QTest::newRow("start tag in a frameset")
        << QByteArray("<frameset><frame><div>") << false << QByteArray("<frameset><frame>");
}

void TestHtmlNestingLimiter::followsTheParser()
{
    QFETCH(QByteArray, html);
    QFETCH(bool, fragment);
    QFETCH(QByteArray, expected);

    const auto input =
        fragment ? HtmlNestingLimiter::Input::fragment : HtmlNestingLimiter::Input::document;
    QCOMPARE(HtmlNestingLimiter::apply(html, 4, input), expected);
}

// Documents that repeat a random run of markup pieces many times: whatever the pieces, the
// parser's tree stays within a small multiple of the limit.
void TestHtmlNestingLimiter::hostileMarkupStaysShallow()
{
    constexpr int kLimit = 8;
    // A fixed seed makes the generator give the same numbers on every run, so a failing round can
    // be repeated.
    std::mt19937 random(7);
    const auto pick = [&random](const auto& list) {
        return std::string(list[random() % std::size(list)]);
    };
    const auto piece = [&] {
        // Start tags, end tags and loose pieces are about equally likely. Only start tags get
        // attributes.
        switch (random() % 3) {
        case 0:
            return "<" + pick(kNames) + pick(kAttributes) + ">";
        case 1:
            return "</" + pick(kNames) + ">";
        default:
            return pick(kOthers);
        }
    };
    for (int round = 0; round < 400; ++round) {
        std::string prefix;
        std::string unit;
        // The prefix has 0 to 7 pieces and may leave the parser in an unusual state, such as
        // inside svg, before the repeats begin. The unit below has 1 to 6, so there is always
        // something to repeat.
        for (int i = int(random() % 8); i > 0; --i) {
            prefix += piece();
        }
        for (int i = 1 + int(random() % 6); i > 0; --i) {
            unit += piece();
        }
        std::string document = prefix;
        // If a unit leaves just one more element open each time, 100 repeats nest over 100 deep
        // without a limiter, far beyond the 32 allowed below.
        for (int i = 0; i < 100; ++i) {
            document += unit;
        }
        const QByteArray html = QByteArray::fromStdString(document);
        for (const bool fragment : {false, true}) {
            for (const auto beyond :
                 {HtmlNestingLimiter::Beyond::emptyElement, HtmlNestingLimiter::Beyond::drop}) {
                const QByteArray limited =
                    HtmlNestingLimiter::apply(html, kLimit,
                                              fragment ? HtmlNestingLimiter::Input::fragment
                                                       : HtmlNestingLimiter::Input::document,
                                              beyond);
                // The bound is 4 * 8 = 32 and not 8, because the parser adds elements of its own,
                // such as html, body or reopened formatting. The message names prefix and unit,
                // which is enough to rebuild the input.
                QVERIFY2(parsedDepth(limited, fragment) <= 4 * kLimit,
                         (prefix + " then " + unit + " repeated").c_str());
            }
        }
    }
}

// The tests need no application object. The moc include is required because a Q_OBJECT class is
// declared in this .cpp.
QTEST_APPLESS_MAIN(TestHtmlNestingLimiter)
#include "test_html_nesting_limiter.moc"
