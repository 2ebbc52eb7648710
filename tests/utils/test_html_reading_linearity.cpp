#include "support/html_nesting_markup.h"
#include "support/thread_cpu_time.h"
#include "utils/html/html_parser.h"

#include <QtTest>

namespace {

using htmlNesting::depthOf;
using htmlNesting::nested;

// Far past the cap too, so that reading every tag at the cap would cost many times the flat
// markup's time.
constexpr int kTimedNesting = 25000;

} // namespace

// Deep markup is read in about the time of as much flat markup. Apart from the nesting caps'
// tests: each reads megabytes of markup, and the two together took minutes on a loaded machine.
class TestHtmlReadingLinearity final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readingStaysLinear_data();
    void readingStaysLinear();
};

void TestHtmlReadingLinearity::readingStaysLinear_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::newRow("div") << QStringLiteral("<div>") << QStringLiteral("</div>");
    QTest::newRow("span with text")
        << QStringLiteral("<span class=a>x") << QStringLiteral("</span>");
    QTest::newRow("unclosed p and div") << QStringLiteral("<div><p>") << QString();
    QTest::newRow("sections and quotes")
        << QStringLiteral("<section><blockquote>") << QStringLiteral("</blockquote></section>");
    QTest::newRow("tables in cells")
        << QStringLiteral("<table><tr><td>") << QStringLiteral("</td></tr></table>");
    QTest::newRow("tables in cells, unclosed") << QStringLiteral("<table><tr><td>x") << QString();
    QTest::newRow("stray paragraph ends") << QStringLiteral("</p>") << QString();
    QTest::newRow("stray paragraph ends deep inside")
        << QStringLiteral("<div>") << QStringLiteral("</p></p></p></div>");
}

// Tens of thousands of nested elements read in about the time of as much flat markup: the
// parser never meets the tags past the cap.
void TestHtmlReadingLinearity::readingStaysLinear()
{
    QFETCH(QString, open);
    QFETCH(QString, close);
    const QString html = nested(open, close, QStringLiteral("<i>end</i>"), kTimedNesting);
    const QString flat = QStringLiteral("<b>x</b>").repeated(html.size() / 8);
    ThreadCpuTimer clock;
    clock.start();
    const std::unique_ptr<HtmlNode> flatRoot = parseHtmlDocument(flat);
    const qint64 flatMs = clock.restart();
    const std::unique_ptr<HtmlNode> root = parseHtmlDocument(html);
    const qint64 ms = clock.elapsed();
    QVERIFY(depthOf(*root) <= kHtmlMaxDepth + 1);
    QVERIFY(root->textContent().endsWith(QStringLiteral("end")));
    // Measured in the thread's CPU time and against the flat markup, so that neither other
    // processes nor a slow machine count; reading every tag at the cap took minutes.
    QVERIFY2(ms < 3 * flatMs + 1000,
             qPrintable(QStringLiteral("%1 ms, flat markup %2 ms").arg(ms).arg(flatMs)));
}

QTEST_APPLESS_MAIN(TestHtmlReadingLinearity)
#include "test_html_reading_linearity.moc"
