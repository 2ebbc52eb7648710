/*
 * Compares HtmlRawTextScanner with the full HTML parser on the same input. The scanner may answer
 * unsure, but any definite answer has to match what the parser finds. One test looks up the
 * element with id d, another lists the text of all scripts, and the last feeds deep and broken
 * pages where only agreement is demanded. The rows also fix which inputs must get a definite
 * answer, so a scanner that always gave up would fail.
 */
#include "support/thread_page_builder.h"
#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"
#include "utils/html/html_raw_text_scanner.h"

#include <QTest>

namespace {

using Outcome = HtmlRawTextScanner::Lookup::Outcome;

// What the full parser finds: the element's inner HTML, or none.
std::optional<QString> fullParse(const QString& html, const QString& id)
{
    // The id goes straight into a CSS selector, so it must be one that needs no escaping there,
    // such as d.
    const auto document = parseHtmlDocument(html);
    const HtmlNode* element = document->querySelector(QString(QLatin1Char('#') + id));
    // No value means that no such element exists, which differs from an element whose content is
    // empty. The test compares this with the found outcome.
    if (element == nullptr) {
        return std::nullopt;
    }
    return element->innerHtml();
}

// What the full parser lists: the text of every script element in document order.
QStringList fullParseScripts(const QString& html)
{
    QStringList texts;
    const auto document = parseHtmlDocument(html);
    for (const HtmlNode* script : document->elementsByTagName(u"script")) {
        texts.append(script->textContent());
    }
    return texts;
}

} // namespace

class TestHtmlRawTextScanner final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void agreesWithTheFullParser_data()
    {
        QTest::addColumn<QString>("html");
        // "found", "absent", "unsure", or "any" where only agreement matters.
        QTest::addColumn<QString>("outcome");
        // An empty text is not compared. Rows leave it empty when nothing is found or when
        // agreement with the parser is check enough.
        QTest::addColumn<QString>("text");

        QTest::newRow("plain") << "<!DOCTYPE html><html><head><title>t</title></head><body>"
                                  "<div id='__next'><p>x</p></div><script id='d' "
                                  "type='application/json'>{\"a\":1}</script></body></html>"
                               << "found"
                               << "{\"a\":1}";
        // Tag and attribute names match in any case, the id needs no quotes, and a space before
        // ">" still ends the script.
        QTest::newRow("upper case, unquoted") << "<SCRIPT ID=d>yes</SCRIPT >"
                                              << "found"
                                              << "yes";
        QTest::newRow("first id attribute wins") << "<script id=d id=e>yes</script>"
                                                 << "found"
                                                 << "yes";
        // Only the first id attribute counts, so this script has the id e and the lookup must
        // report absent.
        QTest::newRow("second id attribute ignored") << "<script id=e id=d>no</script>"
                                                     << "absent"
                                                     << "";
        QTest::newRow("absent") << "<html><body><p>nothing</p></body></html>"
                                << "absent"
                                << "";
        QTest::newRow("inside a comment")
            << "<!-- <script id='d'>no</script> --><script id='d'>yes</script>"
            << "found"
            << "yes";
        QTest::newRow("comment ended by --!>") << "<!-- a --!><script id=d>yes</script>"
                                               << "found"
                                               << "yes";
        QTest::newRow("abrupt empty comment") << "<!--><script id=d>yes</script>"
                                              << "found"
                                              << "yes";
        QTest::newRow("abrupt comment with a dash") << "<!---><script id=d>yes</script>"
                                                    << "found"
                                                    << "yes";
        // Neither "--" nor "--!-" ends a comment; it runs on to the "-->" at the end of "--->".
        QTest::newRow("dashes inside a comment") << "<!-- a--b --!- c ---><script id=d>yes</script>"
                                                 << "found"
                                                 << "yes";
        // 300,000 comments of ten characters put three million characters before the script, so
        // the row also shows up work that grows faster than the input.
        QTest::newRow("many comments") << QString(QStringLiteral("<!-- c -->").repeated(300'000) +
                                                  QStringLiteral("<script id=d>yes</script>"))
                                       << "found"
                                       << "yes";
        // Without a closing "-->" the scanner doesn't decide whether the script is hidden; it
        // leaves that to the full parser.
        QTest::newRow("unclosed comment") << "<!-- <script id=d>no</script>"
                                          << "unsure"
                                          << "";
        QTest::newRow("inside a textarea")
            << "<textarea><script id=d>no</script></textarea><script id=d>yes</script>"
            << "found"
            << "yes";
        QTest::newRow("inside a title")
            << "<title><script id=d>no</script></title><script id=d>yes</script>"
            << "found"
            << "yes";
        QTest::newRow("inside a style")
            << "<style>a::after{content:'<script id=d>'}</style><script id=d>yes</script>"
            << "found"
            << "yes";
        // The "<script" and ">" inside quoted values belong to the div's tag. Stopping at the
        // first ">" would find the wrong script.
        QTest::newRow("inside an attribute value")
            << "<div title='<script id=\"d\">no' data-x=\"a>b\"></div><script id=d>yes</script>"
            << "found"
            << "yes";
        QTest::newRow("end tag with attributes")
            << "<div></div title='a>b'><script id=d>yes</script>"
            << "found"
            << "yes";
        QTest::newRow("processing instruction") << "<?xml version='1.0'?><script id=d>yes</script>"
                                                << "found"
                                                << "yes";
        // "<" starts a tag only before a letter, so "<2" is text and the ">" after 3 ends nothing.
        QTest::newRow("less-than in text") << "<p>1 <2 and 3> 4</p><script id=d>yes</script>"
                                           << "found"
                                           << "yes";
        // The name must end after "script", so </scripty> is part of the text.
        QTest::newRow("similar end tag inside") << "<script id=d>a</scripty>b</script>"
                                                << "found"
                                                << "a</scripty>b";
        QTest::newRow("less-thans before the end tag") << "<script id=d>a<b</c<</script>"
                                                       << "found"
                                                       << "a<b</c<";
        // "<!--" in a script can change which </script> ends it, so the scanner gives up as soon
        // as it appears. "<!-<" before it is no such opener.
        QTest::newRow("comment start after less-thans") << "<script id=d>a<<!-<!--b</script>"
                                                        << "unsure"
                                                        << "";
        // The parser turns "\r\n" and a lone "\r" into "\n", and the scanner's text has to do the
        // same to be equal.
        QTest::newRow("line breaks normalised") << "<script id=d>a\r\nb\rc</script>"
                                                << "found"
                                                << "a\nb\nc";
        // In svg the CDATA section is text, so the script tag within it neither counts as a match
        // nor makes the id a duplicate.
        QTest::newRow("svg before")
            << "<svg viewBox='0 0 1 1'><g><path d='M0 0'/></g>"
               "<![CDATA[ <script id='d'> ]]></svg><script id=d>yes</script>"
            << "found"
            << "yes";
        // A second element with the id, whether a script or not, makes the answer unsure, so the
        // scanner never has to choose between them.
        QTest::newRow("duplicate ids") << "<script id=d>a</script><script id=d>b</script>"
                                       << "unsure"
                                       << "";
        QTest::newRow("id on another element") << "<div id=d>a</div><script id=d>b</script>"
                                               << "unsure"
                                               << "";
        // The reference decodes to d. The scanner doesn't resolve it but must not report absent
        // either, since the parser would find the element.
        QTest::newRow("character reference in an id") << "<script id='&#100;'>a</script>"
                                                      << "unsure"
                                                      << "";
        QTest::newRow("escaped script text") << "<script id=d><!--<script>a</script>--></script>"
                                             << "unsure"
                                             << "";
        QTest::newRow("unterminated script") << "<script id=d>a"
                                             << "unsure"
                                             << "";
        // Inside svg a script's content is parsed as markup, not raw text, so a plain scan to
        // </script> could differ from the parser.
        QTest::newRow("script in svg") << "<svg><script id=d>a</script></svg>"
                                       << "unsure"
                                       << "";
        QTest::newRow("breakout from svg") << "<svg><p>x</p></svg><script id=d>a</script>"
                                           << "unsure"
                                           << "";
        QTest::newRow("title dropped in a select")
            << "<select><title><script id=d>a</script></title></select>"
            << "unsure"
            << "";
        QTest::newRow("noscript") << "<noscript><script id=d>a</script></noscript>"
                                  << "unsure"
                                  << "";
        QTest::newRow("plaintext") << "<plaintext><script id=d>a</script>"
                                   << "unsure"
                                   << "";
        // "</ " opens a bogus comment that ends at the first ">", the one closing the first script
        // tag. Either answer is accepted here, but a definite one must still match the parser.
        QTest::newRow("bogus end tag") << "</ <script id=d>no</script> ><script id=d>yes</script>"
                                       << "any"
                                       << "";
        // 300 open divs are enough for this lookup to answer unsure.
        QTest::newRow("deep nesting") << QString(QStringLiteral("<div>").repeated(300) +
                                                 QStringLiteral("<script id=d>a</script>"))
                                      << "unsure"
                                      << "";
        // A generated full-size page must get a definite answer. Its script id is renamed to the d
        // that the test looks up, and the text is left to the comparison with the parser.
        QTest::newRow("thread page")
            << ThreadPageBuilder(generateFakeThread(QStringLiteral("4567"), 20))
                   .pageHtml(1)
                   .replace(QStringLiteral("__NEXT_DATA__"), QStringLiteral("d"))
            << "found"
            << "";
    }
    void agreesWithTheFullParser()
    {
        QFETCH(QString, html);
        QFETCH(QString, outcome);
        QFETCH(QString, text);
        const auto lookup = HtmlRawTextScanner::rawTextOfElementById(html, u"d");
        // The names are indexed by the numeric value of Outcome, so they must stay in the order of
        // its enumerators.
        const QStringList names = {QStringLiteral("found"), QStringLiteral("absent"),
                                   QStringLiteral("unsure")};
        if (outcome != QLatin1String("any")) {
            QCOMPARE(names.at(int(lookup.outcome)), outcome);
        }
        // Unsure promises nothing about the page, so there is nothing to compare. Rows that need a
        // definite answer have already failed above.
        if (lookup.outcome == Outcome::unsure) {
            return;
        }
        const auto expected = fullParse(html, QStringLiteral("d"));
        // Both ways are covered: found needs an element in the parser's tree, and absent needs
        // there to be none.
        QCOMPARE(lookup.outcome == Outcome::found, expected.has_value());
        if (expected) {
            QCOMPARE(lookup.text.toString(), *expected);
            if (!text.isEmpty()) {
                QCOMPARE(lookup.text.toString(), text);
            }
        }
    }

    // Every script's text in order, as the full parser lists them, or unsure.
    void scriptTextsAgreeWithTheFullParser_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("sure");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("head and body")
            << "<!DOCTYPE html><html><head><script>a</script></head><body><div id=''>x</div>"
               "<!-- <script>no</script> --><script type=x>b = 1;</script></body></html>"
            << true << QStringList{QStringLiteral("a"), QStringLiteral("b = 1;")};
        // The parser moves a script that follows </html> back into the tree, so it has to be
        // listed too.
        QTest::newRow("after the body") << "<body><p>x</p></body></html><script>late</script>"
                                        << true << QStringList{QStringLiteral("late")};
        QTest::newRow("none, a textarea's text")
            << "<textarea><script>no</script></textarea>" << true << QStringList{};
        QTest::newRow("line breaks normalised")
            << "<script>a\r\nb</script>" << true << QStringList{QStringLiteral("a\nb")};
        QTest::newRow("thousands of comments before")
            << QString(QStringLiteral("<!-- c -->").repeated(5000) +
                       QStringLiteral("<script>window.$$data = {};</script>"))
            << true << QStringList{QStringLiteral("window.$$data = {};")};
        // For the rows that are not sure, the empty list is a filler and is never compared.
        QTest::newRow("script in svg") << "<svg><script>a</script></svg>" << false << QStringList{};
        QTest::newRow("script in a template")
            << "<template><script>a</script></template>" << false << QStringList{};
        QTest::newRow("escaped script text")
            << "<script><!--<script>a</script>--></script>" << false << QStringList{};
    }

    void scriptTextsAgreeWithTheFullParser()
    {
        QFETCH(QString, html);
        QFETCH(bool, sure);
        QFETCH(QStringList, texts);
        const std::optional<QStringList> scanned = HtmlRawTextScanner::scriptTexts(html);
        // Being sure where unsure is expected fails as well, so a change that widens what the
        // scanner accepts needs its rows updated.
        QCOMPARE(scanned.has_value(), sure);
        if (scanned) {
            // The first comparison pins the expected text; the second makes sure that the parser
            // agrees with the row itself.
            QCOMPARE(*scanned, texts);
            QCOMPARE(*scanned, fullParseScripts(html));
        }
    }

    // Deep and malformed pages: when the scan is sure, it finds what the full parser finds.
    void scriptTextsOfDeepAndBrokenPagesAgree_data()
    {
        QTest::addColumn<QString>("html");
        // Unlike the other tables, this one has no column for the expected certainty. The scanner
        // may give up on any of these rows, but a list it does return must equal the parser's.
        QTest::newRow("10,000 nested divs") << QString(QStringLiteral("<div>").repeated(10000) +
                                                       QStringLiteral("<script>a</script>"));
        QTest::newRow("unclosed script") << QStringLiteral("<p>x</p><script>window.$$data = {");
        QTest::newRow("unclosed comment") << QStringLiteral("<!-- <script>a</script>");
        QTest::newRow("stray end tags") << QStringLiteral("</script></body><script>b</script>");
    }

    void scriptTextsOfDeepAndBrokenPagesAgree()
    {
        QFETCH(QString, html);
        const std::optional<QStringList> scanned = HtmlRawTextScanner::scriptTexts(html);
        if (scanned) {
            QCOMPARE(*scanned, fullParseScripts(html));
        }
    }
};

// Creates a core application without any GUI. The moc include below is needed for the Q_OBJECT
// class declared in this .cpp.
QTEST_GUILESS_MAIN(TestHtmlRawTextScanner)
#include "test_html_raw_text_scanner.moc"
