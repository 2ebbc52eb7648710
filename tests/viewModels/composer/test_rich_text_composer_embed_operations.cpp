/*
 * Checks how the controller changes the embeds in a document: where a new block lands, how a
 * card's update or removal finds its embed, how the single poll and its crop files are kept, and
 * how removing an attachment edits the text and the notes. The usual path is to load a delta, call
 * the controller, then compare the whole delta and often the document's structure and an undo as
 * well. An embed is addressed by its offset, with its instance number as an optional second check.
 * The poll case works on real files that are deleted in the background, so the order of its steps
 * and its waits matters.
 */
#include "services/vote/vote_crop_temp_file_service.h"
#include "support/composer_controller_fixture.h"
#include "support/composer_document_checks.h"
#include "support/task_runner.h"
#include "support/try_hang_guard.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <functional>

using namespace Qt::StringLiterals;
using namespace composerEmbedText;

using ComposerAction = std::function<void(ComposerControllerFixture&)>;
// With this a table column can hold a function, so each row of the card cases brings its own steps
// along with the delta they should lead to.
Q_DECLARE_METATYPE(ComposerAction)
Q_DECLARE_METATYPE(ComposerSelection)

namespace {

using composerTestText::compact;
using composerTestText::j;

ComposerSelection caret(qsizetype offset,
                        ComposerTextAffinity affinity = ComposerTextAffinity::downstream)
{
    return ComposerSelection::collapsed(offset, affinity);
}

// The count is what tells dice apart in the card rows: 1 is the die loaded at the start, 3 the
// value an update writes, and 2 another embed put in the first one's place.
QString diceOp(int count)
{
    return embedOp(quill_embed_keys::kDice, PelorandDiceEmbedData(count, 6).toJsonString());
}

// Builds an image poll with one option for each picture, the path serving as both of the option's
// first two fields. The options are cleared first so that the poll holds the given pictures and
// nothing a new poll may start with.
PelorandVoteEmbedData pollWith(const QStringList& pictures)
{
    PelorandVoteEmbedData vote;
    vote.type = PelorandVoteType::image;
    vote.title = u"选图"_s;
    vote.options.clear();
    for (const QString& picture : pictures) {
        vote.options.append({picture, picture, std::nullopt});
    }
    return vote;
}

} // namespace

// Each slot loads what it needs into a fixture of its own, so the cases can be run alone or in any
// order.
class TestRichTextComposerEmbedOperations final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A block embed stands on its own line over the selection, as one undoable step.
    void placement_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<ComposerSelection>("selection");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<ComposerSelection>("expectedSelection");
        // The line is split at the caret and the divider goes between the halves: a0 b1 c2 \n3
        // divider4 \n5 d6. The caret ends at 6, the start of "def".
        QTest::newRow("caret inside a line")
            << j(R"([{"insert":"abcdef\n"}])") << caret(3)
            << j(R"([{"insert":"abc\n"},{"insert":{"divider":"hr"}},{"insert":"\ndef\n"}])")
            << caret(6);
        // The selected "bcd" goes first, then "a" and "ef" are split around the divider: a0 \n1
        // divider2 \n3 e4.
        QTest::newRow("over a selection")
            << j(R"([{"insert":"abcdef\n"}])") << ComposerSelection{1, 4}
            << j(R"([{"insert":"a\n"},{"insert":{"divider":"hr"}},{"insert":"\nef\n"}])")
            << caret(4);
        // The selection runs backwards, from 4 to 1, so its ends have to be put in order before
        // the text is cut. Removing "b", the line break and "c" leaves "ad", which is then split
        // around the divider, with "d" at 4.
        QTest::newRow("over a selection across lines")
            << j(R"([{"insert":"ab\ncd\n"}])") << ComposerSelection{4, 1}
            << j(R"([{"insert":"a\n"},{"insert":{"divider":"hr"}},{"insert":"\nd\n"}])")
            << caret(4);
        // The empty line becomes the divider's own, so no blank line is left above or below it.
        // With no line below to go to, the caret stays after the divider at 1.
        QTest::newRow("empty document")
            << j(R"([{"insert":"\n"}])") << caret(0)
            << j(R"([{"insert":{"divider":"hr"}},{"insert":"\n"}])") << caret(1);
        // The existing text ends with its break at 5, so the divider gets a new line at 6 and the
        // caret stands after it at 7.
        QTest::newRow("no selection goes to the end")
            << j(R"([{"insert":"ab\ncd\n"}])") << ComposerSelection{-1, -1}
            << j(R"([{"insert":"ab\ncd\n"},{"insert":{"divider":"hr"}},{"insert":"\n"}])")
            << caret(7);
        // At the start of a line there is nothing to split off. The divider takes a line before
        // "cd", and no empty line appears between it and "ab".
        QTest::newRow("start of a line")
            << j(R"([{"insert":"ab\ncd\n"}])") << caret(3)
            << j(R"([{"insert":"ab\n"},{"insert":{"divider":"hr"}},{"insert":"\ncd\n"}])")
            << caret(5);
        // A line's format sits on its line break, so splitting the heading needs a break with the
        // header on both halves. The divider's own break carries none.
        QTest::newRow("a split heading stays a heading on both sides")
            << j(R"([{"insert":"abc"},{"insert":"\n","attributes":{"header":1}}])") << caret(2)
            << j(R"([{"insert":"ab"},{"insert":"\n","attributes":{"header":1}},{"insert":{"divider":"hr"}},{"insert":"\nc"},{"insert":"\n","attributes":{"header":1}}])")
            << caret(5);
        // "Title line" is ten characters long, so offset 10 is its end. Splitting there as in the
        // row above would leave an empty heading under the divider; instead the heading keeps its
        // break at 10, the divider is at 11 and its plain break at 12.
        QTest::newRow("end of a heading leaves no empty heading")
            << j(R"([{"insert":"Title line"},{"insert":"\n","attributes":{"header":1}}])")
            << caret(10)
            << j(R"([{"insert":"Title line"},{"insert":"\n","attributes":{"header":1}},{"insert":{"divider":"hr"}},{"insert":"\n"}])")
            << caret(12);
        // The caret goes to 4, the start of the item "b" that was there before: a0 \n1 divider2
        // \n3 b4. No empty bullet is made between them.
        QTest::newRow("end of a list item leaves no empty item")
            << j(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"bullet"}}])")
            << caret(1)
            << j(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":{"divider":"hr"}},{"insert":"\nb"},{"insert":"\n","attributes":{"list":"bullet"}}])")
            << caret(4);
        // The caret is in the second, empty item. Its break is reused for the divider and loses
        // the list format, as a block's line is not an item.
        QTest::newRow("an empty list item becomes the block's line")
            << j(R"([{"insert":"a"},{"insert":"\n\n","attributes":{"list":"bullet"}}])") << caret(2)
            << j(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":{"divider":"hr"}},{"insert":"\n"}])")
            << caret(3);
        QTest::newRow("end of a quote line")
            << j(R"([{"insert":"said"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"next\n"}])")
            << caret(4)
            << j(R"([{"insert":"said"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":{"divider":"hr"}},{"insert":"\nnext\n"}])")
            << caret(7);
        // The caret stands after the first divider, on that divider's own line. The new one gets a
        // line below it, at 2, and the first is neither replaced nor joined by it.
        QTest::newRow("next to another block embed")
            << j(R"([{"insert":{"divider":"hr"}},{"insert":"\n"}])") << caret(1)
            << j(R"([{"insert":{"divider":"hr"}},{"insert":"\n"},{"insert":{"divider":"hr"}},{"insert":"\n"}])")
            << caret(3);
    }
    void placement()
    {
        QFETCH(QString, initial);
        QFETCH(ComposerSelection, selection);
        QFETCH(QString, expected);
        QFETCH(ComposerSelection, expectedSelection);
        ComposerControllerFixture composer;
        composer.load(initial, selection);
        QSignalSpy changed(composer.composer.get(), &RichTextComposerController::changed);
        composer->insertDividerEmbed();
        QCOMPARE(composer.delta(), compact(expected));
        // The extent alone is compared, so these rows fix where the caret lands but not which way
        // it leans.
        QCOMPARE(composer.document().selection().extent, expectedSelection.extent);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(composerDocumentFault(composer.document()), QString());
        // One undo has to bring back everything the insertion did, such as the deleted "bcd" and
        // the joined line in the selection row.
        composer.document().undo();
        QCOMPARE(composer.delta(), compact(initial));
    }

    // Text typed after a block placed at the end of a heading is plain text on a line of its
    // own.
    void textAfterABlockAtTheEndOfAHeadingIsPlain()
    {
        ComposerControllerFixture composer;
        composer.load(j(R"([{"insert":"Title line"},{"insert":"\n","attributes":{"header":1}}])"),
                      caret(10));
        composer->insertDividerEmbed();
        // The caret is at 12, after the divider and before its break. A block embed shares its
        // line with no text, so the letter opens a new line and lands at 13, after that break.
        composer.document().insertText(u"x"_s);
        QCOMPARE(
            composer.delta(),
            compact(j(
                R"([{"insert":"Title line"},{"insert":"\n","attributes":{"header":1}},{"insert":{"divider":"hr"}},{"insert":"\nx\n"}])")));
        QCOMPARE(composerDocumentFault(composer.document()), QString());
    }

    void insertsTheToolbarEmbeds()
    {
        ComposerControllerFixture composer;
        // The caret is not moved between the three calls, so the order of the embeds read below
        // also shows that each block lands after the one before it.
        composer->insertDetailsEmbed();
        composer->insertDiceEmbed();
        composer->insertDividerEmbed();
        const std::vector<ComposerEmbed> embeds = composer.document().embeds();
        QCOMPARE(embeds.size(), std::size_t(3));
        QCOMPARE(embeds[0].key, u"pelorand-details"_s);
        QCOMPARE(json::textForm(embeds[0].value),
                 PelorandDetailsEmbedData::initial().toJsonString());
        QCOMPARE(embeds[1].key, u"pelorand-dice"_s);
        QCOMPARE(json::textForm(embeds[1].value), PelorandDiceEmbedData::initial().toJsonString());
        QCOMPARE(embeds[2].key, u"divider"_s);
        // A divider's value is a bare string, while the details and dice values are compared with
        // the JSON text of their initial data.
        QCOMPARE(json::textForm(embeds[2].value), u"hr"_s);
        QCOMPARE(composerDocumentFault(composer.document()), QString());
    }

    // A card acts on its own embed: offsets are the embed's at the moment of the call, and a
    // change for an embed that is no longer there changes nothing.
    void cardChanges_data()
    {
        QTest::addColumn<ComposerAction>("action");
        QTest::addColumn<QString>("expected");
        // Every row starts from "ab", a one-die dice at 3, "cd".
        const auto instanceAt = [](ComposerControllerFixture& c, qsizetype offset) {
            // The result of embedAt is used without a check, so the offset has to be one that
            // holds an embed.
            return c.document().embedAt(offset)->instanceId;
        };
        QTest::newRow("change at its offset") << ComposerAction([](ComposerControllerFixture& c) {
            c->updateDiceEmbed(3, PelorandDiceEmbedData(3, 6));
        }) << u"[{\"insert\":\"ab\\n\"},"_s + diceOp(3) + u",{\"insert\":\"\\ncd\\n\"}]"_s;
        // The two letters typed at 0 move the dice from 3 to 5. The update names the new offset
        // and the old instance number, and the embed keeps that number, so its card can go on
        // using it. A QCOMPARE failing inside a lambda returns from the lambda alone; the rest of
        // the case still runs.
        QTest::newRow("change after typing above it")
            << ComposerAction([instanceAt](ComposerControllerFixture& c) {
                   const quint64 instance = instanceAt(c, 3);
                   c.document().replace(0, 0, u"xy"_s);
                   c->updateDiceEmbed(5, PelorandDiceEmbedData(3, 6), instance);
                   QCOMPARE(instanceAt(c, 5), instance);
               })
            << u"[{\"insert\":\"xyab\\n\"},"_s + diceOp(3) + u",{\"insert\":\"\\ncd\\n\"}]"_s;
        // The text is now x0 y1 a2 b3, so offset 3 holds the letter "b". The update does not
        // search for the dice, which has moved to 5, and changes nothing.
        QTest::newRow("change at a stale offset now holding text")
            << ComposerAction([](ComposerControllerFixture& c) {
                   c.document().replace(0, 0, u"xy"_s);
                   c->updateDiceEmbed(3, PelorandDiceEmbedData(3, 6));
               })
            << u"[{\"insert\":\"xyab\\n\"},"_s + diceOp(1) + u",{\"insert\":\"\\ncd\\n\"}]"_s;
        // Deleting the dice leaves its line empty: a0 b1 \n2 \n3 c4. Offset 3 now holds a line
        // break, and the update must not put the dice back.
        QTest::newRow("change after the embed was deleted")
            << ComposerAction([instanceAt](ComposerControllerFixture& c) {
                   const quint64 instance = instanceAt(c, 3);
                   c.document().replace(3, 1, QString());
                   c->updateDiceEmbed(3, PelorandDiceEmbedData(3, 6), instance);
               })
            << j(R"([{"insert":"ab\n\ncd\n"}])");
        // The new dice has the same kind and the same offset as the deleted one. The instance
        // number is the one thing that shows the update was meant for another embed, so the count
        // stays at 2.
        QTest::newRow("change for a deleted embed with another one in its place")
            << ComposerAction([instanceAt](ComposerControllerFixture& c) {
                   const quint64 instance = instanceAt(c, 3);
                   c.document().replace(3, 1,
                                        QuillDelta::fromJsonString(u"["_s + diceOp(2) + u"]"_s));
                   c->updateDiceEmbed(3, PelorandDiceEmbedData(3, 6), instance);
               })
            << u"[{\"insert\":\"ab\\n\"},"_s + diceOp(2) + u",{\"insert\":\"\\ncd\\n\"}]"_s;
        // There is an embed at 3, but it is a dice. A link card's data must not overwrite it, so
        // the kind is checked as well as the place.
        QTest::newRow("change of another kind") << ComposerAction([](ComposerControllerFixture& c) {
            c->updateCardLinkEmbed(3, PelorandCardLinkEmbedData{u"t"_s, u"https://x"_s, {}});
        }) << u"[{\"insert\":\"ab\\n\"},"_s + diceOp(1) + u",{\"insert\":\"\\ncd\\n\"}]"_s;
        // The embed goes from 5 but its line stays, which gives the two line breaks in a row after
        // "xyab".
        QTest::newRow("remove after typing above it")
            << ComposerAction([instanceAt](ComposerControllerFixture& c) {
                   const quint64 instance = instanceAt(c, 3);
                   c.document().replace(0, 0, u"xy"_s);
                   c->removeEmbed(5, instance);
               })
            << j(R"([{"insert":"xyab\n\ncd\n"}])");
        // Offset 3 holds the letter "b" here. Removing whatever stands at that offset would eat a
        // letter of the text.
        QTest::newRow("remove at a stale offset now holding text")
            << ComposerAction([](ComposerControllerFixture& c) {
                   c.document().replace(0, 0, u"xy"_s);
                   c->removeEmbed(3);
               })
            << u"[{\"insert\":\"xyab\\n\"},"_s + diceOp(1) + u",{\"insert\":\"\\ncd\\n\"}]"_s;
    }
    void cardChanges()
    {
        QFETCH(ComposerAction, action);
        QFETCH(QString, expected);
        ComposerControllerFixture composer;
        composer.load(u"[{\"insert\":\"ab\\n\"},"_s + diceOp(1) + u",{\"insert\":\"\\ncd\\n\"}]"_s);
        action(composer);
        QCOMPARE(composer.delta(), compact(expected));
        QCOMPARE(composerDocumentFault(composer.document()), QString());
    }

    // The editor's other update callbacks reach their embeds the same way.
    void updatesEachKind()
    {
        ComposerControllerFixture composer;
        PelorandCardLinkEmbedData link{u"旧"_s, u"https://a.vizu.test"_s, u"_blank"_s};
        // Each embed and each line break takes one position, so the image is at 0, the link at 2
        // and the note at 4. An update swaps one embed for one embed, so the later offsets stay
        // right after the earlier calls.
        composer.load(u"["_s + imageOp(u"img-1"_s) + u",{\"insert\":\"\\n\"},"_s +
                      embedOp(quill_embed_keys::kCardLink, link.toJsonString()) +
                      u",{\"insert\":\"\\n\"},"_s + detailsOp(u"[{\"insert\":\"x\\n\"}]"_s) +
                      u",{\"insert\":\"\\n\"}]"_s);
        // Starting from the loaded value and setting the caption alone keeps the id, so the image
        // still belongs to the same attachment.
        PelorandImagePlaceholderEmbedData image =
            PelorandImagePlaceholderEmbedData::fromJsonString(imageValue(u"img-1"_s));
        image.caption = u"说明"_s;
        composer->updateImagePlaceholderEmbed(0, image);
        link.title = u"新"_s;
        composer->updateCardLinkEmbed(2, link);
        PelorandDetailsEmbedData details = PelorandDetailsEmbedData::initial();
        details.summary = u"新摘要"_s;
        composer->updateDetailsEmbed(4, details);
        const std::vector<ComposerEmbed> embeds = composer.document().embeds();
        QCOMPARE(json::textForm(embeds[0].value), image.toJsonString());
        QCOMPARE(json::textForm(embeds[1].value), link.toJsonString());
        QCOMPARE(json::textForm(embeds[2].value), details.toJsonString());
        // A new caption must not leave a second attachment for "img-1" beside the first.
        QCOMPARE(composer->content().attachments.size(), 1);
    }

    // The document keeps one poll. The crops of a poll that was replaced or removed stay while
    // an undo can bring it back: they go after a send, or when the composer closes unless the
    // document's poll shows them again.
    void pollAndItsCrops()
    {
        // Declared before the composer, the folder is destroyed after it, so the files outlive the
        // controller that works on them.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkdir(u"vote-crop"_s));
        const QString folder = root.filePath(u"vote-crop"_s);
        const auto crop = [&folder](const QString& name) -> QString {
            return folder + u"/vote-crop-"_s + name + u".png"_s;
        };
        // The checks below ask the disk whether a crop is still there, so each name needs a real
        // file to start with.
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s}) {
            QFile file(crop(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("png");
        }
        ComposerControllerFixture composer({}, folder);
        composer.load(j(R"([{"insert":"正文\n"}])"), caret(2));

        composer->upsertVoteEmbed(pollWith({crop(u"a"_s), crop(u"b"_s)}));
        // Crop "b" is in both polls, so after this replacement "a" is the one crop that belongs to
        // the old poll alone.
        const PelorandVoteEmbedData second = pollWith({crop(u"b"_s), crop(u"c"_s)});
        composer->upsertVoteEmbed(second);
        QVERIFY(composer->voteEmbedData() == second);
        int polls = 0;
        for (const ComposerEmbed& embed : composer.document().embeds()) {
            polls += embed.key == u"pelorand-vote-placeholder"_s ? 1 : 0;
        }
        QCOMPARE(polls, 1);
        // The replaced poll's crop stays for an undo.
        QThreadPool::globalInstance()->waitForDone();
        // Waiting for the thread pool first gives the check its meaning: without it the file could
        // still exist just because a queued deletion had not run.
        QVERIFY(QFile::exists(crop(u"a"_s)));

        // After a publish: the poll's crops and the replaced poll's.
        runTask(composer->cleanupCurrentVoteCropFiles());
        // "a" comes from the replaced poll, "b" and "c" from the one now in the document. All
        // three go, while the poll embed itself stays, as the check after the loop shows.
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s}) {
            QVERIFY2(!QFile::exists(crop(name)), qPrintable(name));
        }
        QVERIFY(composer->hasVoteEmbed());

        // The poll card's remove action, then an undo: the crop is still there to be sent.
        const PelorandVoteEmbedData third =
            pollWith({crop(u"d"_s), u"https://pic.vizu.test/1.png"_s});
        // The poll is still in the document after the clean-up, so this replaces it. One picture
        // is a web address, so "d" is the one local crop this poll brings.
        composer->upsertVoteEmbed(third);
        // The document holds text and this one poll, so the front embed is the poll.
        composer->removeEmbed(composer.document().embeds().front().offset);
        QVERIFY(!composer->hasVoteEmbed());
        composer.document().undo();
        // The undo goes straight to the document, so its notice may still be outstanding. The
        // flush settles it before the poll and the files are checked.
        composer->flushPendingChanges();
        QVERIFY(composer->voteEmbedData() == third);
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(QFile::exists(crop(u"d"_s)));

        // The poll panel's remove action, undone too.
        composer->removeVoteEmbed();
        QVERIFY(!composer->hasVoteEmbed());
        composer.document().undo();
        composer->flushPendingChanges();
        QVERIFY(composer->hasVoteEmbed());
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(QFile::exists(crop(u"d"_s)));

        // Replaced and not brought back: its crops go when the composer closes; those the
        // shown poll uses stay.
        composer->upsertVoteEmbed(pollWith({crop(u"e"_s), crop(u"f"_s)}));
        // "f" is in the replaced poll and in the shown one, and being shown has to win. When the
        // composer closes, the crops left over are "d" from the poll before and "e".
        composer->upsertVoteEmbed(pollWith({crop(u"f"_s), crop(u"g"_s)}));
        QCOMPARE(composerDocumentFault(composer.document()), QString());
        composer->dispose();
        // Deletion goes on after dispose returns, so these two checks are repeated until they hold
        // or the guard time is over. The crops that must stay are looked at after that.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(crop(u"d"_s)), kTryHangGuardMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(crop(u"e"_s)), kTryHangGuardMs);
        QVERIFY(QFile::exists(crop(u"f"_s)));
        QVERIFY(QFile::exists(crop(u"g"_s)));
    }

    void removeVoteEmbedWithoutPollDoesNothing()
    {
        ComposerControllerFixture composer;
        composer.load(j(R"([{"insert":"ab\n"}])"));
        QSignalSpy changed(composer.composer.get(), &RichTextComposerController::changed);
        // With no poll to take out there is no edit, so the listeners hear nothing and the text
        // stays as loaded.
        composer->removeVoteEmbed();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(composer.delta(), j(R"([{"insert":"ab\n"}])"));
    }

    // An attachment removed from the panel takes every embed naming it, in notes too, and does
    // not come back with the next change.
    void removeAttachment_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("expected");
        // "img-1" is the image to be removed. "img-2" stands beside it in a note and must survive,
        // which shows that the id decides and not the kind of embed.
        const QString image = imageOp(u"img-1"_s);
        const QString other = imageOp(u"img-2"_s);
        const QString line = u"{\"insert\":\"\\n\"}"_s;
        // The embed goes but its line break stays, so an empty line is left under "a".
        QTest::newRow("top level") << u"[{\"insert\":\"a\\n\"},"_s + image + u","_s + line + u"]"_s
                                   << j(R"([{"insert":"a\n\n"}])");
        // The note's body is rewritten inside the embed's value. There "x\n" and the break left by
        // the image stay two operations, while the top-level rows expect their text joined in one
        // insert.
        QTest::newRow("in a note")
            << u"["_s +
                   detailsOp(u"[{\"insert\":\"x\\n\"},"_s + image + u","_s + line + u","_s + other +
                             u","_s + line + u"]"_s) +
                   u","_s + line + u"]"_s
            << u"["_s +
                   detailsOp(u"[{\"insert\":\"x\\n\"},"_s + line + u","_s + other + u","_s + line +
                             u"]"_s) +
                   u","_s + line + u"]"_s;
        // The image is the body's last operation, with no break after it. Taking it out alone
        // would leave the body without the line the image stood on, so a line break is put in its
        // place.
        QTest::newRow("a note's body keeps a final line break")
            << u"["_s + detailsOp(u"[{\"insert\":\"x\\n\"},"_s + image + u"]"_s) + u","_s + line +
                   u"]"_s
            << u"["_s + detailsOp(u"[{\"insert\":\"x\\n\"},{\"insert\":\"\\n\"}]"_s) + u","_s +
                   line + u"]"_s;
        QTest::newRow("in a note in a note")
            << nestedInDetails(u"["_s + image + u","_s + line + u"]"_s, 2)
            << nestedInDetails(u"[{\"insert\":\"\\n\"}]"_s, 2);
        // Both embeds with the id go in one call, each leaving its line break, which gives two
        // empty lines.
        QTest::newRow("twice at the top level")
            << u"["_s + image + u","_s + line + u","_s + image + u","_s + line + u"]"_s
            << j(R"([{"insert":"\n\n"}])");
    }
    void removeAttachment()
    {
        QFETCH(QString, initial);
        QFETCH(QString, expected);
        ComposerControllerFixture composer;
        composer.load(initial);
        // Makes sure the attachment was there to begin with, also when its embed lies in a note;
        // otherwise its absence later would prove nothing.
        QVERIFY(composer->findAttachmentById(u"img-1"_s));
        QSignalSpy changed(composer.composer.get(), &RichTextComposerController::changed);
        composer->removeAttachment(u"img-1"_s);
        // One call gives one signal, also in the row where two embeds are taken out.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(composer.delta(), compact(expected));
        QVERIFY(!composer->findAttachmentById(u"img-1"_s));
        // An ordinary edit changes the content again. An embed left behind by the removal would
        // bring the attachment back here.
        composer.document().replace(0, 0, u"z"_s);
        QVERIFY(!composer->findAttachmentById(u"img-1"_s));
        // One step takes it all back.
        composer.document().undo();
        // The first undo takes back the typed "z", so this second one is the step that reverses
        // the removal.
        composer.document().undo();
        QVERIFY(composer->findAttachmentById(u"img-1"_s));
    }

    void removeUnknownAttachmentChangesNothing()
    {
        ComposerControllerFixture composer;
        composer.load(u"["_s + imageOp(u"img-1"_s) + u",{\"insert\":\"\\n\"}]"_s);
        QSignalSpy changed(composer.composer.get(), &RichTextComposerController::changed);
        // No embed or attachment has this id, so the call must neither touch the image that is
        // there nor signal a change.
        composer->removeAttachment(u"img-9"_s);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(composer->content().attachments.size(), 1);
    }
};

// This macro defines main as well, so the two test sources cannot be linked into one program.
QTEST_MAIN(TestRichTextComposerEmbedOperations)
#include "test_rich_text_composer_embed_operations.moc"
