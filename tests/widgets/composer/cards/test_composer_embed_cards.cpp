/*
 * Checks the cards that stand in for embedded blocks in the composer: card links, dividers and
 * content it cannot edit. Most tests build a card directly and read its labels and buttons by
 * object name. For unsupported content the path is longer: a kind and a JSON value are resolved
 * into a data record, the record fills a card, and the card sits in a frame whose remove button
 * edits the document. A rule shared by the cards is that read-only ones have no remove button.
 */
#include "viewModels/composer/composer_document_controller.h"
#include "widgets/common/pill_badge.h"
#include "widgets/composer/cards/card_link_embed_card.h"
#include "widgets/composer/cards/divider_embed_card.h"
#include "widgets/composer/cards/unsupported_embed_builder.h"
#include "widgets/composer/cards/unsupported_embed_card.h"
#include "widgets/composer/embeds/block_embed_frame.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Returns a marker text when the label does not exist, so that a comparison fails with a readable
// message instead of crashing on a null pointer.
QString labelText(QWidget* card, const QString& name)
{
    auto* label = card->findChild<QLabel*>(name);
    return label ? label->text() : u"<missing>"_s;
}

} // namespace

class TestComposerEmbedCards final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardLinkCard_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("withCallbacks");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("shownHref");
        QTest::addColumn<bool>("buttons");
        QTest::newRow("title and address, trimmed")
            << u" 标题 "_s << u" https://a.test "_s << false << true << u"标题"_s
            << u"https://a.test"_s << true;
        // A title of spaces is blank once trimmed, so the address takes its place, trimmed as
        // well.
        QTest::newRow("a blank title shows the address on both lines")
            << u"  "_s << u" https://a.test "_s << false << true << u"https://a.test"_s
            << u"https://a.test"_s << true;
        // Read-only wins over the callbacks.
        QTest::newRow("read-only: no buttons even with callbacks")
            << u"标题"_s << u"https://a.test"_s << true << true << u"标题"_s << u"https://a.test"_s
            << false;
        QTest::newRow("no callbacks: no buttons")
            << u"标题"_s << u"https://a.test"_s << false << false << u"标题"_s
            << u"https://a.test"_s << false;
    }
    void cardLinkCard()
    {
        QFETCH(QString, title);
        QFETCH(QString, href);
        QFETCH(bool, readOnly);
        QFETCH(bool, withCallbacks);
        QFETCH(QString, shownTitle);
        QFETCH(QString, shownHref);
        QFETCH(bool, buttons);
        // Both callbacks start out empty, which is how a caller says that editing and removing are
        // not offered.
        CardLinkEmbedCard::ChangeCallback onChanged;
        std::function<void()> onRemove;
        if (withCallbacks) {
            // The callbacks do nothing because the card is only asked whether they are present.
            // The rows give both or neither, so a card with just one is not covered here.
            onChanged = [](const PelorandCardLinkEmbedData&) {};
            onRemove = [] {};
        }
        CardLinkEmbedCard card({title, href, u"_blank"_s}, readOnly, onChanged, onRemove);
        QCOMPARE(card.objectName(), u"composer-card-link-embed"_s);
        QCOMPARE(labelText(&card, u"composer-card-link-title"_s), shownTitle);
        QCOMPARE(labelText(&card, u"composer-card-link-href"_s), shownHref);
        QCOMPARE(card.editButton() != nullptr, buttons);
        QCOMPARE(card.removeButton() != nullptr, buttons);
        if (buttons) {
            QCOMPARE(card.editButton()->toolTip(), u"编辑卡片链接"_s);
            QCOMPARE(card.removeButton()->toolTip(), u"移除卡片链接"_s);
        }
    }

    void unsupportedCard_data()
    {
        QTest::addColumn<QString>("originalType");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("shownMessage");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<bool>("removable");
        const QString defaultTitle = u"暂不支持的内容块"_s;
        const QString defaultMessage = u"当前版本暂不支持直接编辑该内容，原始内容已保留。"_s;
        // The kind is trimmed before use: " table " ends up as "table" both in the object name and
        // in the pill.
        QTest::newRow("own title and message")
            << u" table "_s << u" 表格 "_s << u"保留原表格"_s << false
            << u"composer-unsupported-embed-table"_s << u"表格"_s << u"保留原表格"_s
            << u"类型: table"_s << true;
        // A blank kind becomes "unknown" in the name and the pill, and blank texts fall back to
        // the defaults.
        QTest::newRow("blank kind, title and message: the defaults and unknown")
            << u" "_s << u""_s << u"  "_s << false << u"composer-unsupported-embed-unknown"_s
            << defaultTitle << defaultMessage << u"类型: unknown"_s << true;
        QTest::newRow("read-only: no remove button")
            << u"formula"_s << defaultTitle << defaultMessage << true
            << u"composer-unsupported-embed-formula"_s << defaultTitle << defaultMessage
            << u"类型: formula"_s << false;
    }
    void unsupportedCard()
    {
        QFETCH(QString, originalType);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, readOnly);
        QFETCH(QString, key);
        QFETCH(QString, shownTitle);
        QFETCH(QString, shownMessage);
        QFETCH(QString, pill);
        QFETCH(bool, removable);
        PelorandUnsupportedPlaceholderEmbedData data;
        data.originalType = originalType;
        data.title = title;
        data.message = message;
        // The original HTML and payload travel with the data so that nothing is lost, but they are
        // not for display; the loop at the end looks for traces of them.
        data.fallbackHtml = u"<table></table>"_s;
        data.rawPayloadJson = u"{\"rows\":1}"_s;
        // A remove callback is given in every row, so a missing button can only come from the
        // read-only flag.
        UnsupportedEmbedCard card(data, readOnly, [] {});
        QCOMPARE(card.objectName(), key);
        QCOMPARE(labelText(&card, u"composer-unsupported-title"_s), shownTitle);
        QCOMPARE(labelText(&card, u"composer-unsupported-message"_s), shownMessage);
        QCOMPARE(card.findChild<PillBadge*>(u"composer-unsupported-type"_s)->text(), pill);
        QCOMPARE(card.removeButton() != nullptr, removable);
        if (removable) {
            QCOMPARE(card.removeButton()->toolTip(), u"移除内容块"_s);
        }
        for (QLabel* label : card.findChildren<QLabel*>()) {
            // Looks for "table>" and not "table", because the kind may rightly appear on the card
            // while a piece of markup may not.
            QVERIFY(!label->text().contains(u"table>"_s));
            QVERIFY(!label->text().contains(u"rows"_s));
        }
    }

    void unsupportedRecordResolution_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("originalType");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("raw");
        // An object value is kept as its JSON text, so the raw payload reads the same as the
        // input.
        QTest::newRow("an unknown kind with an object value")
            << u"formula"_s << u"{\"tex\":[1,2]}"_s << u"formula"_s << u"暂不支持的内容块"_s
            << u"{\"tex\":[1,2]}"_s;
        // A text value is kept without its JSON quotes: the four-letter-plus-one word hello, not
        // "hello" in quotes.
        QTest::newRow("an unknown kind with a text value")
            << u"x-note"_s << u"\"hello\""_s << u"x-note"_s << u"暂不支持的内容块"_s << u"hello"_s;
        // The record is JSON inside a JSON string and has to be parsed twice. Kind and title then
        // come from the record itself, and since it holds no raw payload, none is made up.
        QTest::newRow("a stored placeholder")
            << u"pelorand-unsupported-placeholder"_s
            << u"\"{\\\"originalType\\\":\\\"table\\\",\\\"title\\\":\\\"表格\\\"}\""_s
            << u"table"_s << u"表格"_s << QString();
        // When the inner text is not a record, the placeholder is treated like an unknown kind:
        // the embed's own kind becomes the type and the text is kept as raw payload.
        QTest::newRow("a stored placeholder that is no record")
            << u"pelorand-unsupported-placeholder"_s << u"\"oops\""_s
            << u"pelorand-unsupported-placeholder"_s << u"暂不支持的内容块"_s << u"oops"_s;
        // A kind the program knows can land here too when its value has the wrong shape, here a
        // list; the value is still preserved.
        QTest::newRow("a program kind whose value is no record")
            << u"pelorand-vote-placeholder"_s << u"[1]"_s << u"pelorand-vote-placeholder"_s
            << u"暂不支持的内容块"_s << u"[1]"_s;
    }
    void unsupportedRecordResolution()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, originalType);
        QFETCH(QString, title);
        QFETCH(QString, raw);
        const auto data =
            UnsupportedEmbedBuilder::resolveData(kind, json::tryParse(value.toUtf8()));
        QCOMPARE(data.originalType, originalType);
        QCOMPARE(data.title, title);
        // An absent payload and an empty one compare equal here, so the rows do not tell them
        // apart.
        QCOMPARE(data.rawPayloadJson.value_or(QString()), raw);
    }

    void unsupportedBuilderWithoutRemoveCallbackDeletesTheCharacter()
    {
        ComposerDocumentController controller;
        // The embed takes one position in the document: "ab" and its line break fill 0 to 2, the
        // embed is at 3, and the rest starts at 4.
        controller.setDelta(QuillDelta::fromJsonString(
            u"[{\"insert\":\"ab\\n\"},{\"insert\":{\"x-kind\":1}},{\"insert\":\"\\ncd\\n\"}]"_s));
        UnsupportedEmbedBuilder builder(false);
        ComposerEmbedContext context;
        // The context holds a plain pointer. The controller is declared first and so destroyed
        // last, after the context and the frames built from it.
        context.controller = &controller;
        context.key = u"x-kind"_s;
        context.value = 1;
        // The position is handed over as a function, so it can be asked for when it is needed. It
        // must agree with the delta above, where the embed is at 3.
        context.offset = [] { return qsizetype(3); };
        std::unique_ptr<BlockEmbedFrame> frame(builder.build(context));
        QVERIFY(!frame->hasTapZones());
        auto* card = qobject_cast<UnsupportedEmbedCard*>(frame->card());
        QVERIFY(card && card->removeButton());
        // No remove callback was given, so the click has to delete the embed through the
        // controller.
        card->removeButton()->click();
        // Only the embed is gone: the line breaks on both sides stay, leaving an empty line
        // between "ab" and "cd".
        QCOMPARE(controller.plainText(), u"ab\n\ncd\n"_s);
        // The cursor ends up where the embed was, with nothing selected.
        QCOMPARE(controller.selection(), ComposerSelection::collapsed(3));

        // Read-only, by the builder's flag or the editor's: no remove action.
        context.readOnly = true;
        std::unique_ptr<BlockEmbedFrame> readOnly(builder.build(context));
        QVERIFY(!qobject_cast<UnsupportedEmbedCard*>(readOnly->card())->removeButton());
        // Reset so that the next frame is read-only through the builder's flag alone.
        context.readOnly = false;
        // The builder is a temporary that is gone after this line, so the frame and its card are
        // used without it.
        std::unique_ptr<BlockEmbedFrame> fixed(UnsupportedEmbedBuilder(true).build(context));
        QVERIFY(!qobject_cast<UnsupportedEmbedCard*>(fixed->card())->removeButton());
    }

    void dividerCard()
    {
        int removed = 0;
        DividerEmbedCard card(false, [&] { ++removed; });
        QCOMPARE(card.objectName(), u"composer-divider-embed"_s);
        QToolButton* remove = card.findChild<QToolButton*>(u"composer-divider-remove-button"_s);
        QVERIFY(remove);
        QCOMPARE(remove->toolTip(), u"移除分割线"_s);
        // click() runs the callback before it returns, so the count can be compared at once.
        remove->click();
        QCOMPARE(removed, 1);
        // The card is a temporary that lives until the end of the statement, long enough to test
        // the pointer it returns.
        QVERIFY(!DividerEmbedCard(true, [] {}).removeButton());
        // An editable card with an empty callback has no button either, so a button that would do
        // nothing is never offered.
        QVERIFY(!DividerEmbedCard(false, {}).removeButton());
    }
};

QTEST_MAIN(TestComposerEmbedCards)
#include "test_composer_embed_cards.moc"
