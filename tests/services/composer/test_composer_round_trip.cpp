#include "services/composer/content_export_service.h"
#include "services/composer/html_export_service.h"
#include "services/composer/thread_edit_html_restore.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
namespace restore = thread_edit_html_restore;

namespace {

const QString kDocumentDirectory = u":/test-composer/documents/"_s;
constexpr int kVoteId = 7880021;

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("Missing test data %s", qPrintable(path));
    }
    return QString::fromUtf8(file.readAll());
}

QuillDelta restored(const QString& html)
{
    restore::RestoreProcessingContext context;
    return QuillDelta::fromJson(
        restore::ensureTrailingNewline(restore::restoreHtmlToDelta(html, context).deltaJson));
}

// The first place where two texts differ, with some text around it; empty when they are equal.
QString firstDifference(const QString& actual, const QString& expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at)) {
        ++at;
    }
    if (at == actual.size() && at == expected.size()) {
        return {};
    }
    const qsizetype from = qMax<qsizetype>(0, at - 80);
    return u"at %1:\n  actual:   %2\n  expected: %3"_s.arg(at).arg(actual.mid(from, 240),
                                                                   expected.mid(from, 240));
}

} // namespace

// What the program publishes it restores: a document's post HTML restores to a document whose
// post HTML is the same, and its web-editor HTML restores to the same document.
class TestComposerRoundTrip final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixtureDocuments_data()
    {
        QTest::addColumn<QString>("delta");
        const auto names = QDir(kDocumentDirectory).entryList({u"*.json"_s}, QDir::Files);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            QTest::newRow(qPrintable(name)) << readText(kDocumentDirectory + name);
        }
    }

    void fixtureDocuments()
    {
        QFETCH(QString, delta);
        const HtmlExportService exporter;
        const auto document =
            exporter.buildNormalizedRichTextDocument(QuillDelta::fromJsonString(delta), kVoteId);
        const QString postHtml = document.toHtml();

        const QuillDelta fromPostHtml = restored(postHtml);
        const QString again =
            exporter.buildNormalizedRichTextDocument(fromPostHtml, kVoteId).toHtml();
        QVERIFY2(again == postHtml, qPrintable(firstDifference(again, postHtml)));

        // The web-editor dialect names the poll only by its id, in a paragraph of text followed
        // by the poll's empty line; the poll itself comes back from the JSON v3 document.
        QuillDelta expected = fromPostHtml;
        for (QuillOp& op : expected.ops()) {
            if (op.isEmbed() && op.embedKey() == u"pelorand-vote-placeholder") {
                op = QuillOp::text(u"[vote]%1[/vote]\n"_s.arg(kVoteId));
            }
        }
        const QuillDelta fromWebHtml = restored(ContentExportService().exportDocument(document));
        QVERIFY2(fromWebHtml.signature() == expected.signature(),
                 qPrintable(firstDifference(fromWebHtml.signature(), expected.signature())));
    }
};

QTEST_GUILESS_MAIN(TestComposerRoundTrip)
#include "test_composer_round_trip.moc"
