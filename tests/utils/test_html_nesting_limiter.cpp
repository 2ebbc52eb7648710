#include "utils/html/html_nesting_limiter.h"

#include <QtTest>

class TestHtmlNestingLimiter final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void limitsOpenElements_data();
    void limitsOpenElements();
};

void TestHtmlNestingLimiter::limitsOpenElements_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("expected");

    // All rows use a limit of two open elements.
    QTest::newRow("shallow") << QByteArray("<div><b>x</b></div><div><i>y</i></div>")
                             << QByteArray("<div><b>x</b></div><div><i>y</i></div>");
    QTest::newRow("deep") << QByteArray("<div><B class=a><i>x</i></b><u>y</u></div>")
                          << QByteArray("<div><B class=a><i></i>x</i></b><u>y</u></div>");
    QTest::newRow("unknown and unclosed")
        << QByteArray("<dice><dice><dice n='>'><dice>")
        << QByteArray("<dice><dice><dice n='>'></dice><dice></dice>");
    QTest::newRow("misnested end tags close inner elements")
        << QByteArray("<div><b></div><div><i>z") << QByteArray("<div><b></div><div><i>z");
    QTest::newRow("void and non-nesting") << QByteArray("<ul><li><p><br><img><li><a><p>x")
                                          << QByteArray("<ul><li><p><br><img><li><a><p>x");
    QTest::newRow("comments and raw text")
        << QByteArray("<div><!--<b><i>--><script><b><i></script><style></STYLE><u>")
        << QByteArray("<div><!--<b><i>--><script><b><i></script><style></STYLE><u>");
    QTest::newRow("raw text then deep") << QByteArray("<div><textarea></div></textarea><b><i>")
                                        << QByteArray("<div><textarea></div></textarea><b><i></i>");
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
    QTest::newRow("abrupt comments")
        << QByteArray("<!--><!---><div><b><i>-->") << QByteArray("<!--><!---><div><b><i></i>-->");
    QTest::newRow("slash ending an unquoted value")
        << QByteArray("<svg><g a=b/><g><g>") << QByteArray("<svg><g a=b/><g></g><g></g>");
    QTest::newRow("cdata in foreign content")
        << QByteArray("<svg><![CDATA[ > <g> ]]><g>") << QByteArray("<svg><![CDATA[ > <g> ]]><g>");
    QTest::newRow("truncated") << QByteArray("<div><b><i attr=\"")
                               << QByteArray("<div><b><i attr=\"");
}

void TestHtmlNestingLimiter::limitsOpenElements()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, expected);

    QCOMPARE(HtmlNestingLimiter::apply(html, 2), expected);
}

QTEST_APPLESS_MAIN(TestHtmlNestingLimiter)
#include "test_html_nesting_limiter.moc"
