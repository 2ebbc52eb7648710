#include "services/composer/html_export_service.h"
#include "support/composer_hostile_html.h"
#include "support/thread_cpu_time.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kGoldenDirectory = u":/test-composer/normalizer/"_s;
const QString kDocumentDirectory = u":/test-composer/documents/"_s;

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("Missing test data %s", qPrintable(path));
    }
    QString text = QString::fromUtf8(file.readAll());
    while (text.endsWith(u'\n')) {
        text.chop(1);
    }
    return text;
}

QString normalized(const QString& html)
{
    return HtmlExportService().normalizeRichTextHtml(html).toHtml();
}

} // namespace

class TestRichTextHtmlNormalizer final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // HTML in, post HTML out: the edge cases of every rule, the converter's forms and the forum
    // web editor's dialect, each pair in tests/data/composer/normalizer/.
    void goldenPairs_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const auto names = QDir(kGoldenDirectory).entryList({u"*.html"_s}, QDir::Files);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            if (name.endsWith(u".post.html"_s)) {
                continue;
            }
            const QString stem = name.chopped(5);
            QTest::newRow(qPrintable(stem)) << readText(kGoldenDirectory + name)
                                            << readText(kGoldenDirectory + stem + u".post.html"_s);
        }
    }

    void goldenPairs()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(normalized(input), expected);
        QCOMPARE(normalized(expected), expected);
    }

    // Every fixture document gives its post HTML, and that post HTML reads back unchanged.
    void fixtureDocuments_data()
    {
        QTest::addColumn<QString>("delta");
        QTest::addColumn<QString>("expected");
        const auto names = QDir(kDocumentDirectory).entryList({u"*.json"_s}, QDir::Files);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            const QString stem = name.chopped(5);
            QTest::newRow(qPrintable(stem))
                << readText(kDocumentDirectory + name)
                << readText(kDocumentDirectory + stem + u".post.html"_s);
        }
    }

    void fixtureDocuments()
    {
        QFETCH(QString, delta);
        QFETCH(QString, expected);
        const HtmlExportService service;
        const QString html =
            service.buildNormalizedRichTextDocument(QuillDelta::fromJsonString(delta), 7880021)
                .toHtml();
        QCOMPARE(html, expected);
        QCOMPARE(normalized(html), html);
    }

    void blankInputIsEmpty()
    {
        QVERIFY(HtmlExportService().normalizeRichTextHtml(u" \n\t "_s).isEmpty());
        QVERIFY(HtmlExportService().normalizeRichTextHtml(QString()).isEmpty());
    }

    // Inputs that must neither crash nor stall the normalizer; each answers a post HTML that
    // reads back unchanged and holds what is asked below.
    void hostileInputs_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expectedStart");
        const QHash<QString, QString> expected{
            {u"100,000 nested spans"_s, u"<p><span style=\"color: red\">deep</span></p>"_s},
            {u"10 MB of text"_s, u"<p>文字 text &amp; 文字"_s},
            {u"thousands of unclosed elements"_s,
             u"<p></p><ul data-vizu-node=\"ul\"><li><details><summary><strong>s</strong><a "
             "href=\"https://a.test\" target=\"_blank\" title=\"s"_s},
            {u"dice with junk attributes"_s, u"<p>&lt;dice count=\"9999999999999\""_s},
            {u"poll data nested 5,000 deep"_s,
             u"<div data-vizu-node=\"vote\" data-vote-id=\"3\" data-vizu-data=\"{&quot;choices"
             "&quot;:[],&quot;limit&quot;:1,&quot;title&quot;:&quot;&quot;,&quot;type&quot;:"
             "&quot;radio&quot;}\"></div>"_s},
            {u"poll attribute of 5 MB"_s,
             u"<div data-vizu-node=\"vote\" data-vote-id=\"4\" data-vizu-data=\"{&quot;choices"
             "&quot;:[],&quot;limit&quot;:1,&quot;title&quot;:&quot;&quot;,"_s},
            // The parser reads the control character as U+FFFD in the tag name as it does in
            // text, so the literal reads back the same.
            {u"control character in an unreadable dice"_s,
             u"<p>&lt;dice count=\"x\"&gt;&lt;b\uFFFD&gt;t&lt;/b\uFFFD&gt;&lt;/dice&gt;</p>"_s},
            // A carriage return reads back as the line feed the parser makes of it, so it is
            // one before the post HTML is written.
            {u"carriage returns by reference"_s, u"<p>a"_s},
            {u"list item named with NULs"_s, u"<ol"_s},
            {u"list item in a wrapper in an item named with NULs"_s, u"<ol"_s},
        };
        for (const auto& [name, html] : composerHostileHtml()) {
            QTest::newRow(name) << html << expected.value(QString::fromLatin1(name));
        }
    }

    void hostileInputs()
    {
        QFETCH(QString, input);
        QFETCH(QString, expectedStart);
        ThreadCpuTimer timer;
        timer.start();
        const QString html = normalized(input);
        qInfo() << "normalized" << input.size() << "characters in" << timer.elapsed() << "ms";
        QVERIFY(!expectedStart.isEmpty());
        QVERIFY2(html.startsWith(expectedStart), qPrintable(html.left(300)));
        QCOMPARE(normalized(html), html);
        QVERIFY2(timer.elapsed() < 60'000, "the normalizer must stay linear");
    }
};

QTEST_GUILESS_MAIN(TestRichTextHtmlNormalizer)
#include "test_rich_text_html_normalizer.moc"
