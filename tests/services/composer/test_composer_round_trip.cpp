#include "models/composer/pelorand_details_embed_data.h"
#include "services/composer/content_export_service.h"
#include "services/composer/html_export_service.h"
#include "services/composer/json_v3_export_service.h"
#include "services/composer/thread_edit_html_restore.h"
#include "services/composer/thread_edit_restore_service.h"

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

// The document without what the JSON v3 document does not carry, in notes too: dice (it holds
// them as their text) and the formats of a link's text (a link node holds its address and its
// text alone).
QuillDelta withoutWhatJsonV3Drops(const QuillDelta& document)
{
    QuillDelta out;
    for (const QuillOp& op : document.ops()) {
        if (op.isEmbed() && op.embedKey() == u"pelorand-dice") {
            continue;
        }
        if (op.isText() && !op.attribute("link").is_null()) {
            out.append(QuillOp::text(op.text(), Json{{"link", op.attribute("link")}}));
            continue;
        }
        if (op.isEmbed() && op.embedKey() == u"pelorand-details") {
            auto details = PelorandDetailsEmbedData::fromJsonString(
                json::toQString(op.embedValue().get<std::string>()));
            details.bodyDeltaJson = withoutWhatJsonV3Drops(details.bodyDeltaJson);
            out.append(QuillOp::embed(op.embedKey(), json::toStd(details.toJsonString())));
            continue;
        }
        out.append(op);
    }
    return out;
}

// A canonical document as JSON whose maps list their keys in sorted order, embed records and
// the documents of notes included: the order of a line's formats carries no meaning.
nlohmann::json comparable(const QuillDelta& document)
{
    nlohmann::json out = nlohmann::json::array();
    const QuillDelta canonical = document.canonical();
    for (const QuillOp& op : canonical.ops()) {
        nlohmann::json shown = nlohmann::json::parse(json::dump(op.toJson()).toStdString());
        if (op.isEmbed()) {
            Json record = json::tryParse(QByteArray::fromStdString(
                op.embedValue().is_string() ? op.embedValue().get<std::string>() : "null"));
            if (record.is_object() && record.contains("bodyDeltaJson")) {
                record["bodyDeltaJson"] =
                    Json::parse(comparable(QuillDelta::fromJson(record["bodyDeltaJson"])).dump());
            }
            if (!record.is_discarded()) {
                shown["insert"][op.embedKey().toStdString()] =
                    nlohmann::json::parse(json::dump(record).toStdString());
            }
        }
        out.push_back(std::move(shown));
    }
    return out;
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

    void jsonV3RestoresAsPostHtml_data() { fixtureDocuments_data(); }

    void jsonV3RestoresAsPostHtml()
    {
        QFETCH(QString, delta);
        const auto document = HtmlExportService().buildNormalizedRichTextDocument(
            withoutWhatJsonV3Drops(QuillDelta::fromJsonString(delta)), kVoteId);
        ThreadEditPostData fromJsonV3;
        fromJsonV3.jsonV3 = JsonV3ExportService().exportDocumentMap(document);
        ThreadEditPostData fromHtml = fromJsonV3;
        fromHtml.htmlV3 = document.toHtml();

        const ThreadEditRestoreService service;
        const auto expected = service.restore(fromHtml);
        const auto actual = service.restore(fromJsonV3);
        const QString expectedText =
            QString::fromStdString(comparable(expected.content.deltaJson).dump());
        const QString actualText =
            QString::fromStdString(comparable(actual.content.deltaJson).dump());
        QVERIFY2(actualText == expectedText, qPrintable(firstDifference(actualText, expectedText)));
        QCOMPARE(actual.content.attachments, expected.content.attachments);
        QCOMPARE(actual.voteId, expected.voteId);
    }
};

QTEST_GUILESS_MAIN(TestComposerRoundTrip)
#include "test_composer_round_trip.moc"
