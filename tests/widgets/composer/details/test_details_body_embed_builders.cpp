/*
 * Shows the body of a details note in an editor with the builders from
 * buildDetailsBodyEmbedBuilders, then checks which card each kind of block gets and how acting on
 * a card changes the document. everyKindBody() supplies one fixed body, BodyOnScreen ties
 * controller, editor and builders together, and the tests read results from the controller after
 * clicking or typing in the cards. Cards are looked up only after settled() reports true. Several
 * tests hard-code offsets into the body, so its order of blocks must not change without them.
 */
#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_dice_embed_data.h"
#include "models/composer/pelorand_video_placeholder_embed_data.h"
#include "models/composer/pelorand_vote_embed_data.h"
#include "viewModels/composer/composer_document_controller.h"
#include "widgets/composer/cards/dice_embed_card.h"
#include "widgets/composer/cards/unsupported_embed_builder.h"
#include "widgets/composer/composer_text_edit.h"
#include "widgets/composer/details/details_body_embed_builders.h"
#include "widgets/composer/embeds/block_embed_frame.h"
#include "widgets/composer/embeds/embed_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The record goes in as a JSON string, not as a nested JSON object, which is why the dice test
// takes a std::string out of the embed before parsing it.
QuillOp recordOp(const QString& key, const QString& recordText)
{
    return QuillOp::embed(key, json::toStd(recordText));
}

// A details record inside a details body, the case that gets the unsupported card instead of a
// details card.
QuillOp nestedNote()
{
    PelorandDetailsEmbedData inner;
    inner.summary = u"里层"_s;
    return recordOp(u"pelorand-details"_s, inner.toJsonString());
}

// A body holding one block of each kind the body keeps, each on its own line.
QuillDelta everyKindBody()
{
    PelorandVideoPlaceholderEmbedData video;
    video.attachmentId = u"video-attachment-1-1"_s;
    PelorandVoteEmbedData vote;
    vote.title = u"投票"_s;
    QuillDelta body;
    // Each embed and each line break counts as one character, so the embeds sit at even offsets:
    // divider 0, dice 2, video 4, poll 6, nested note 8, with a total length of 10.
    body.append(QuillOp::embed(u"divider"_s, "hr"));
    body.append(QuillOp::text(u"\n"_s));
    body.append(recordOp(u"pelorand-dice"_s, PelorandDiceEmbedData::initial().toJsonString()));
    body.append(QuillOp::text(u"\n"_s));
    body.append(recordOp(u"pelorand-video-placeholder"_s, video.toJsonString()));
    body.append(QuillOp::text(u"\n"_s));
    body.append(recordOp(u"pelorand-vote-placeholder"_s, vote.toJsonString()));
    body.append(QuillOp::text(u"\n"_s));
    body.append(nestedNote());
    body.append(QuillOp::text(u"\n"_s));
    return body;
}

// A body editor on screen with the body builders.
struct BodyOnScreen {
    // Declared before edit, which holds a pointer to it, so the editor is destroyed first.
    ComposerDocumentController controller;
    std::unique_ptr<ComposerTextEdit> edit;

    void show(const QuillDelta& body, bool forcedReadOnly)
    {
        controller.setDelta(body);
        edit = std::make_unique<ComposerTextEdit>(&controller);
        // One object serves both as an argument to the body builders and as the host's second
        // argument, so a single forcedReadOnly setting covers both uses.
        auto unsupported = std::make_shared<UnsupportedEmbedBuilder>(forcedReadOnly);
        edit->embedHost()->setBuilders(
            buildDetailsBodyEmbedBuilders(&controller, unsupported, forcedReadOnly, {}),
            unsupported);
        edit->resize(600, 400);
        edit->show();
    }
    bool settled() const { return edit->embedHost()->isComplete(); }
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return edit->findChild<T*>(name);
    }
};

} // namespace

class TestDetailsBodyEmbedBuilders final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyKindHasItsCard_data()
    {
        QTest::addColumn<bool>("forcedReadOnly");
        QTest::newRow("the preview: read-only, nothing removable") << true;
        QTest::newRow("the sheet: every card removable") << false;
    }
    void everyKindHasItsCard()
    {
        QFETCH(bool, forcedReadOnly);
        BodyOnScreen screen;
        screen.show(everyKindBody(), forcedReadOnly);
        QTRY_VERIFY(screen.settled());
        for (const QString& name : {u"details-body-divider-embed"_s, u"composer-dice-embed"_s,
                                    u"composer-video-embed"_s, u"composer-vote-embed"_s}) {
            QVERIFY2(screen.find(name), qPrintable(name));
        }
        auto* nested = screen.find(u"composer-unsupported-embed-pelorand-details"_s);
        QVERIFY(nested);
        QCOMPARE(nested->findChild<QLabel*>(u"composer-unsupported-title"_s)->text(),
                 u"暂不支持嵌套折叠说明"_s);
        QCOMPARE(nested->findChild<QLabel*>(u"composer-unsupported-message"_s)->text(),
                 u"折叠说明内的折叠说明暂时只保留原始内容，不支持继续递归编辑。"_s);
        // Everything below is checked in both modes: bool() turns a found or missing button into a
        // value that can be compared with this flag.
        const bool removable = !forcedReadOnly;
        QCOMPARE(bool(nested->findChild<QToolButton*>(u"composer-unsupported-remove-button"_s)),
                 removable);
        QCOMPARE(bool(screen.find(u"composer-vote-remove-button"_s)), removable);
        auto* divider = screen.find(u"details-body-divider-embed"_s);
        QCOMPARE(bool(divider->findChild<QToolButton*>()), removable);
        // The divider in a note body has its own card, and its button does not carry this name
        // even when the divider is removable.
        QVERIFY(!screen.find(u"composer-divider-remove-button"_s));
        for (BlockEmbedFrame* frame : screen.edit->embedHost()->views()) {
            QVERIFY(!frame->hasTapZones());
        }
        // Building the cards must leave the document as it was. The comparison relies on
        // everyKindBody() giving the same record texts on each call.
        QCOMPARE(screen.controller.delta().toJsonString(), everyKindBody().toJsonString());
    }

    void removingACardDeletesItsOneCharacter_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<qsizetype>("offset");
        QTest::addColumn<QString>("key");
        // The offset is both where the embed stands in the body and where the caret must be after
        // the removal.
        QTest::newRow("nested note")
            << u"composer-unsupported-remove-button"_s << qsizetype(8) << u"pelorand-details"_s;
        QTest::newRow("poll") << u"composer-vote-remove-button"_s << qsizetype(6)
                              << u"pelorand-vote-placeholder"_s;
        QTest::newRow("video") << u"composer-video-remove-button"_s << qsizetype(4)
                               << u"pelorand-video-placeholder"_s;
    }
    void removingACardDeletesItsOneCharacter()
    {
        QFETCH(QString, button);
        QFETCH(qsizetype, offset);
        QFETCH(QString, key);
        BodyOnScreen screen;
        screen.show(everyKindBody(), false);
        QTRY_VERIFY(screen.settled());
        auto* remove = screen.find<QAbstractButton>(button);
        QVERIFY(remove);
        remove->click();
        // Only the embed goes and its line break stays, so the length drops from 10 to 9 and four
        // of the five embeds are left.
        QCOMPARE(screen.controller.length(), everyKindBody().length() - 1);
        QCOMPARE(screen.controller.selection(), ComposerSelection::collapsed(offset));
        QCOMPARE(screen.controller.embeds().size(), size_t(4));
        // Each key occurs once in the body, so its absence shows that the right embed was removed.
        for (const ComposerEmbed& embed : screen.controller.embeds()) {
            QVERIFY(embed.key != key);
        }
    }

    void aDiceChangeRewritesItsEmbedInTheBody()
    {
        BodyOnScreen screen;
        screen.show(everyKindBody(), false);
        QTRY_VERIFY(screen.settled());
        auto* dice = screen.find<DiceEmbedCard>(u"composer-dice-embed"_s);
        dice->toggleExpanded();
        QTest::keyClicks(dice->countEdit(), u"3"_s);
        // Offset 2 is the dice: the divider is at 0 and its line break at 1.
        const std::optional<ComposerEmbed> embed = screen.controller.embedAt(2);
        QVERIFY(embed);
        QCOMPARE(embed->key, u"pelorand-dice"_s);
        // The typed 3 joins the 1 already in the field, giving 13. Reading the count from the
        // document, not from the card, shows that the edit was written back.
        QCOMPARE(
            PelorandDiceEmbedData::fromJsonString(json::toQString(embed->value.get<std::string>()))
                .count(),
            13);
        // The caret ends up just behind the rewritten embed: offset 2 plus its one character.
        QCOMPARE(screen.controller.selection(), ComposerSelection::collapsed(3));
    }
};

QTEST_MAIN(TestDetailsBodyEmbedBuilders)
#include "test_details_body_embed_builders.moc"
