/*
 * Drives the composer controller through a fixture that joins it to a live document, and checks
 * what ends up in the content and when the changed signal fires. Edits go in either through the
 * document, as keys would, or through the controller's own methods; results are read back from the
 * delta, the attachments and a QSignalSpy. Each case builds its own fixture, so no state passes
 * from one to the next. Where a case first loads a delta, its spy is made after the load, so the
 * counts start from zero. Slots ending in _data hold the rows of a table; Qt Test runs them before
 * the slot of the same name, which fetches its columns by name.
 */
#include "support/composer_controller_fixture.h"
#include "support/composer_document_checks.h"
#include "support/task_runner.h"
#include "support/try_hang_guard.h"

#include <QSignalSpy>
#include <QTest>

#include <set>

using namespace Qt::StringLiterals;
using namespace composerEmbedText;

// The row tables keep these two types in columns, which go through QVariant, so both need a
// metatype. The macro has to stand at global scope, hence its place ahead of the unnamed
// namespace.
Q_DECLARE_METATYPE(ComposerSelection)
Q_DECLARE_METATYPE(ComposerUploadState)

namespace {

using composerTestText::j;

// The affinity tells apart two carets at one offset: at a line's end, upstream leans on the text
// before it and downstream on what follows. The caret rule rows depend on that difference, since
// one of them starts and ends at offset 2.
ComposerSelection caret(qsizetype offset,
                        ComposerTextAffinity affinity = ComposerTextAffinity::downstream)
{
    return ComposerSelection::collapsed(offset, affinity);
}

// "ab", a divider, "cd": a0 b1 \n2 divider3 \n4 c5 d6 \n7.
const char* const kDividerBetween =
    R"([{"insert":"ab\n"},{"insert":{"divider":"hr"}},{"insert":"\ncd\n"}])";

// Keeps the order of the content's list, so comparing the result with a QStringList checks the
// number of attachments and their order as well as the ids.
QStringList attachmentIds(const RichTextComposerController& composer)
{
    QStringList ids;
    for (const ComposerAttachment& attachment : composer.content().attachments) {
        ids.append(attachment.id);
    }
    return ids;
}

} // namespace

class TestRichTextComposerController final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsEmpty()
    {
        ComposerControllerFixture composer;
        // An empty document is not an empty list of operations: its one line's break is still
        // there.
        QCOMPARE(composer.delta(), j(R"([{"insert":"\n"}])"));
        QVERIFY(composer->content().attachments.isEmpty());
        QVERIFY(!composer->statusMessage());
        QVERIFY(!composer->hasPublishableContentExcludingVoteEmbeds());
        QVERIFY(!composer->hasVoteEmbed());
    }

    // The editor's keys are in the content as soon as it is read; the listeners hear of a run
    // of them once, when it settles or at a flush. Caret moves that change nothing are not
    // told.
    void typingNotifiesOnceTheKeysSettle()
    {
        ComposerControllerFixture composer;
        composer.load(j(R"([{"insert":"abc\n"}])"), caret(3));
        QSignalSpy changed(composer.composer.get(), &RichTextComposerController::changed);
        // Nothing here returns to the event loop between the keys and the count, so a delayed
        // notice cannot have run yet, while the delta read below already holds both letters.
        composer.document().insertText(u"d"_s);
        composer.document().insertText(u"e"_s);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(composer.delta(), j(R"([{"insert":"abcde\n"}])"));
        // Runs the event loop until the signal comes or the guard time is over. The count after it
        // shows that "d" and "e" shared one notice.
        QVERIFY(changed.wait(kTryHangGuardMs));
        QCOMPARE(changed.count(), 1);

        composer.document().setSelection(caret(1));
        // This range over "ab" is left standing on purpose for the next key: typing "f" replaces
        // it, which turns "abcde" into "fcde". The flush before that finds no changed text and so
        // stays silent.
        composer.document().setSelection(ComposerSelection{0, 2});
        composer->flushPendingChanges();
        QCOMPARE(changed.count(), 1);

        composer.document().insertText(u"f"_s);
        // A flush tells the listeners before it returns, so the count can be read without waiting.
        composer->flushPendingChanges();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(composer.delta(), j(R"([{"insert":"fcde\n"}])"));
    }

    // The controller's own edits are told at once.
    void ownEditsNotifyAtOnce()
    {
        ComposerControllerFixture composer;
        composer.load(j(R"([{"insert":"ab\n"}])"), caret(2));
        QSignalSpy changed(composer.composer.get(), &RichTextComposerController::changed);
        composer->insertDividerEmbed();
        QCOMPARE(changed.count(), 1);
        // The offset is read from the document instead of being written out. The divider is the
        // sole embed, so the front one is the one just inserted.
        composer->removeEmbed(composer.document().embeds().front().offset);
        QCOMPARE(changed.count(), 2);
        QVERIFY(!composer.delta().contains(u"divider"_s));
    }

    // What was typed last before the composer went is in its content.
    void disposeKeepsTheLastKey()
    {
        ComposerControllerFixture composer;
        composer.load(j(R"([{"insert":"ab\n"}])"), caret(2));
        // No flush and no wait follow this key, so its notice is still outstanding when dispose is
        // called.
        composer.document().insertText(u"c"_s);
        composer->dispose();
        // A key that reaches the document after dispose no longer reaches the content: the delta
        // stays at "abc".
        composer.document().insertText(u"d"_s);
        QCOMPARE(composer.delta(), j(R"([{"insert":"abc\n"}])"));
    }

    // A collapsed caret on a block embed's line goes to the neighbouring line, without telling
    // the listeners: neither the delta nor the attachments changed.
    void caretRule_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<ComposerSelection>("selection");
        QTest::addColumn<ComposerSelection>("expected");
        // The divider takes one position, 3, so a caret at 3 stands before it and one at 4 after
        // it. From 3 the caret goes back over the line break to 2, the end of "ab"; from 4 it goes
        // on over the divider's own break to 5, the start of "cd".
        QTest::newRow("before the embed goes to the end of the line above")
            << j(kDividerBetween) << caret(3) << caret(2, ComposerTextAffinity::upstream);
        QTest::newRow("after the embed goes to the start of the line below")
            << j(kDividerBetween) << caret(4) << caret(5);
        // The offset is right already, but downstream at 2 leans towards the divider's line, so
        // the affinity alone changes.
        QTest::newRow("end of the line above leaning on the embed leans back")
            << j(kDividerBetween) << caret(2) << caret(2, ComposerTextAffinity::upstream);
        QTest::newRow("inside text stays") << j(kDividerBetween) << caret(6) << caret(6);
        // The range from 3 to 4 covers the divider itself. Moving its ends as if they were carets
        // would make it impossible to select an embed.
        QTest::newRow("a range stays")
            << j(kDividerBetween) << ComposerSelection{3, 4} << ComposerSelection{3, 4};
        // With no line above there is nowhere for the caret to go, so it may stand beside the
        // embed. The next row is the same at the other end: the divider is at 3, its break at 4,
        // and no line follows.
        QTest::newRow("before an embed opening the document stays")
            << j(R"([{"insert":{"divider":"hr"}},{"insert":"\nab\n"}])") << caret(0) << caret(0);
        QTest::newRow("after an embed ending the document stays")
            << j(R"([{"insert":"ab\n"},{"insert":{"divider":"hr"}},{"insert":"\n"}])") << caret(4)
            << caret(4);
    }
    void caretRule()
    {
        QFETCH(QString, initial);
        QFETCH(ComposerSelection, selection);
        QFETCH(ComposerSelection, expected);
        ComposerControllerFixture composer;
        // Loading with no selection (-1, -1) makes the setSelection below a real change in each
        // row, also in those where the caret is expected to stay where it was put.
        composer.load(initial, ComposerSelection{-1, -1});
        QSignalSpy changed(composer.composer.get(), &RichTextComposerController::changed);
        composer.document().setSelection(selection);
        QCOMPARE(composer.document().selection(), expected);
        QCOMPARE(changed.count(), 0);
    }

    // Counting the document as depth 0 and each note's body one deeper.
    void derivationDepth_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("derived");
        QTest::newRow("top level") << 0 << true;
        QTest::newRow("in a note") << 1 << true;
        // Depths 6 and 7 are the two sides of the limit: an image inside six nested notes still
        // gives an attachment, one inside seven gives none.
        QTest::newRow("depth 6") << 6 << true;
        QTest::newRow("depth 7") << 7 << false;
    }
    void derivationDepth()
    {
        QFETCH(int, depth);
        QFETCH(bool, derived);
        const QString image = u"["_s + imageOp(u"img-1"_s, u"a.png"_s, u"C:/pics/a.png"_s) +
                              u",{\"insert\":\"\\n\"}]"_s;
        ComposerControllerFixture composer;
        composer.load(nestedInDetails(image, depth));
        QCOMPARE(attachmentIds(*composer), derived ? QStringList{u"img-1"_s} : QStringList());
    }

    // What a new attachment derived from an embed holds, by the embed's source.
    void derivedAttachment_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<ComposerUploadState>("state");
        QTest::addColumn<QString>("localPath");
        QTest::addColumn<QString>("remoteUrl");
        const auto pending = ComposerUploadState::pending;
        const auto uploaded = ComposerUploadState::uploaded;
        // The blanks around the path are cut off. A local file still has to be uploaded, so it
        // starts as pending with a local path, while the https, data and blob sources below count
        // as uploaded and fill the remote URL instead.
        QTest::newRow("local path")
            << u" C:/pics/a.png "_s << pending << u"C:/pics/a.png"_s << QString();
        QTest::newRow("https") << u"https://pic.vizu.test/a.png"_s << uploaded << QString()
                               << u"https://pic.vizu.test/a.png"_s;
        QTest::newRow("data") << u"data:image/png;base64,AAAA"_s << uploaded << QString()
                              << u"data:image/png;base64,AAAA"_s;
        QTest::newRow("blob") << u"blob:https://vizu.test/1"_s << uploaded << QString()
                              << u"blob:https://vizu.test/1"_s;
        // The URL becomes a plain path: %20 turns into a space and the slash before the drive
        // letter goes, giving "C:/pics/a b.png". The Unix row below keeps its leading slash,
        // because there it is part of the path.
        QTest::newRow("file URL without a host")
            << u"file:///C:/pics/a%20b.png"_s << pending << u"C:/pics/a b.png"_s << QString();
        QTest::newRow("file URL of a Unix path")
            << u"file:///home/u/a.png"_s << pending << u"/home/u/a.png"_s << QString();
        QTest::newRow("file URL naming a host stays as it was")
            << u"file://server/share/a.png"_s << pending << u"file://server/share/a.png"_s
            << QString();
        // A source of nothing but blanks still makes an attachment, pending and without a path or
        // URL to show.
        QTest::newRow("blank source") << u"  "_s << pending << QString() << QString();
    }
    void derivedAttachment()
    {
        QFETCH(QString, source);
        QFETCH(ComposerUploadState, state);
        QFETCH(QString, localPath);
        QFETCH(QString, remoteUrl);
        ComposerControllerFixture composer;
        composer.load(u"["_s + imageOp(u"img-1"_s, u"a.png"_s, source) +
                      u",{\"insert\":\"\\n\"}]"_s);
        // QCOMPARE leaves the slot when it fails, so first() below is not reached with an empty
        // list.
        QCOMPARE(composer->content().attachments.size(), 1);
        const ComposerAttachment attachment = composer->content().attachments.first();
        QCOMPARE(attachment.id, u"img-1"_s);
        QCOMPARE(attachment.label, u"a.png"_s);
        QCOMPARE(attachment.uploadState, state);
        // An absent path and an empty one compare equal here, so one string column serves for both
        // cases.
        QCOMPARE(attachment.localPath.value_or(QString()), localPath);
        QCOMPARE(attachment.remoteUrl.value_or(QString()), remoteUrl);
        QCOMPARE(attachment.progress, 0.0);
    }

    void twoEmbedsWithOneIdMakeOneAttachment()
    {
        ComposerControllerFixture composer;
        // The embeds differ in their second argument alone, which ends up as the label, so the
        // label shows which of the two records was kept.
        composer.load(u"["_s + imageOp(u"img-1"_s, u"first"_s) + u",{\"insert\":\"\\n\"},"_s +
                      imageOp(u"img-1"_s, u"second"_s) + u",{\"insert\":\"\\n\"}]"_s);
        QCOMPARE(attachmentIds(*composer), QStringList{u"img-1"_s});
        // The later record with the id wins.
        QCOMPARE(composer->content().attachments.first().label, u"second"_s);
    }

    // Deleting an embed drops its attachment; undoing brings the embed back with its instance
    // and a new attachment from it.
    void undoBringsAttachmentBack()
    {
        ComposerControllerFixture composer;
        composer.load(u"[{\"insert\":\"ab\\n\"},"_s +
                      imageOp(u"img-1"_s, u"a.png"_s, u"C:/a.png"_s) +
                      u",{\"insert\":\"\\ncd\\n\"}]"_s);
        // The image is at 3: a0 b1 \n2 image3 \n4 c5. Its instance number is noted before the
        // deletion for the comparison after the undo.
        const quint64 instance = composer.document().embedAt(3)->instanceId;
        // Offset 5 is the start of "cd", just below the image's line, and a single Backspace from
        // there deletes the embed.
        composer.document().setSelection(caret(5));
        composer.document().handleBackspace();
        QVERIFY(composer->content().attachments.isEmpty());
        QVERIFY(!composer.delta().contains(u"img-1"_s));
        composer.document().undo();
        QCOMPARE(attachmentIds(*composer), QStringList{u"img-1"_s});
        // The path and the pending state are worked out again from the source in the restored
        // embed, as they were on loading.
        QCOMPARE(composer->content().attachments.first().localPath, u"C:/a.png"_s);
        QCOMPARE(composer->content().attachments.first().uploadState, ComposerUploadState::pending);
        QCOMPARE(composer.document().embedAt(3)->instanceId, instance);
        // The check answers with an empty string when it finds no fault in the document's
        // structure.
        QCOMPARE(composerDocumentFault(composer.document()), QString());
    }

    void publishableContent_data()
    {
        QTest::addColumn<QString>("delta");
        QTest::addColumn<bool>("publishable");
        QTest::addColumn<bool>("hasVote");
        // The poll is given a title so that the row shows a poll with text of its own still not
        // counting as publishable content.
        PelorandVoteEmbedData vote;
        vote.title = u"投票"_s;
        const QString voteOp = embedOp(quill_embed_keys::kVotePlaceholder, vote.toJsonString());
        QTest::newRow("blank text") << j(R"([{"insert":"  \n\n"}])") << false << false;
        QTest::newRow("text") << j(R"([{"insert":"a\n"}])") << true << false;
        QTest::newRow("a poll alone")
            << u"["_s + voteOp + u",{\"insert\":\"\\n\"}]"_s << false << true;
        // Content need not be text: a divider with no letter beside it is enough to publish.
        QTest::newRow("a divider alone")
            << j(R"([{"insert":{"divider":"hr"}},{"insert":"\n"}])") << true << false;
        // The option limit is a word where a number belongs, so the value cannot be read as a
        // poll. Such an embed counts neither as a vote nor as other content.
        QTest::newRow("a poll that does not read")
            << u"["_s +
                   embedOp(quill_embed_keys::kVotePlaceholder, u"{\"userOptionLimit\":\"x\"}"_s) +
                   u",{\"insert\":\"\\n\"}]"_s
            << false << false;
    }
    void publishableContent()
    {
        QFETCH(QString, delta);
        QFETCH(bool, publishable);
        QFETCH(bool, hasVote);
        ComposerControllerFixture composer;
        composer.load(delta);
        QCOMPARE(composer->hasPublishableContentExcludingVoteEmbeds(), publishable);
        QCOMPARE(composer->hasVoteEmbed(), hasVote);
    }

    void findsAttachmentsById()
    {
        ComposerControllerFixture composer;
        composer.load(u"["_s + imageOp(u"img-1"_s) + u",{\"insert\":\"\\n\"}]"_s);
        QCOMPARE(composer->findAttachmentById(u"img-1"_s)->id, u"img-1"_s);
        // Ids match as a whole and by case: "img" is merely the start of the stored id, and
        // "IMG-1" differs from it in case alone.
        QVERIFY(!composer->findAttachmentById(u"img"_s));
        QVERIFY(!composer->findAttachmentById(u"IMG-1"_s));
    }

    void statusMessageNotifiesOnChange()
    {
        ComposerControllerFixture composer;
        QSignalSpy changed(composer.composer.get(), &RichTextComposerController::changed);
        composer->setStatusMessage(u"好"_s);
        // Setting the text that is already there is no change, so the two calls give one signal.
        // Clearing it afterwards is a change and gives the second.
        composer->setStatusMessage(u"好"_s);
        QCOMPARE(changed.count(), 1);
        composer->clearStatusMessage();
        QCOMPARE(changed.count(), 2);
        QVERIFY(!composer->statusMessage());
    }

    // The content is taken as given: its attachments are not derived again, and the caret
    // goes to the end of the text.
    void replaceContentLoadsTheDocument()
    {
        ComposerControllerFixture composer;
        RichTextComposerContent content;
        content.deltaJson = QuillDelta::fromJsonString(j(R"([{"insert":"hello\n"}])"));
        ComposerAttachment video;
        // The delta has no embed for this video. Deriving the attachments again would therefore
        // lose it, and the comparison with the whole content below would fail.
        video.id = u"video-1"_s;
        video.type = ComposerAttachmentType::video;
        content.attachments = {video};
        content.bodyHtml = u"<p>hello</p>"_s;
        QSignalSpy changed(composer.composer.get(), &RichTextComposerController::changed);
        composer->replaceContent(content);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(composer->content(), content);
        QCOMPARE(composer.document().plainText(), u"hello\n"_s);
        // Offset 5 is after the "o" of "hello" and before the closing line break, which the caret
        // does not pass.
        QCOMPARE(composer.document().selection(), caret(5));
        QVERIFY(!composer.document().canUndo());
    }

    void replaceContentChangesOnlyWhatDiffers()
    {
        ComposerControllerFixture composer;
        RichTextComposerContent content;
        content.deltaJson = QuillDelta::fromJsonString(j(R"([{"insert":"hello\n"}])"));
        content.bodyHtml = u"<p>hello</p>"_s;
        composer->replaceContent(content);
        // A replacement that loads the document puts the caret at the end, 5 here. Moving it to 1
        // first makes an unwanted reload visible in the checks below.
        composer.document().setSelection(caret(1));
        QSignalSpy changed(composer.composer.get(), &RichTextComposerController::changed);

        // The same content again changes nothing.
        composer->replaceContent(content);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(composer.document().selection(), caret(1));

        // Only the body HTML differs: taken, with the document left as it is.
        content.bodyHtml.reset();
        composer->replaceContent(content, false);
        QCOMPARE(changed.count(), 1);
        // An absent body HTML in the new content clears the stored one; it is not read as "leave
        // it alone".
        QVERIFY(!composer->content().bodyHtml);
        QCOMPARE(composer.document().selection(), caret(1));
    }

    void replaceContentWithGarbageLoadsTheEmptyDocument()
    {
        ComposerControllerFixture composer;
        composer.load(j(R"([{"insert":"abc\n"}])"));
        RichTextComposerContent content;
        // This is valid JSON, but "ops" is a number and not a list of operations. The document
        // loaded before it has to give way to a single empty line, not stay on show.
        content.deltaJson = QuillDelta::fromJsonString(j(R"({"ops":7})"));
        composer->replaceContent(content);
        QCOMPARE(composer.document().plainText(), u"\n"_s);
        QCOMPARE(composerDocumentFault(composer.document()), QString());
    }

    void staysSilentAfterDispose()
    {
        ComposerControllerFixture composer;
        QSignalSpy changed(composer.composer.get(), &RichTextComposerController::changed);
        composer->dispose();
        // On a live controller, setting a new message and inserting a divider each send the
        // signal. After dispose these calls leave the message, the document and the listeners
        // alone.
        composer->setStatusMessage(u"x"_s);
        composer->insertDividerEmbed();
        composer->upsertVoteEmbed(PelorandVoteEmbedData());
        QCOMPARE(changed.count(), 0);
        QVERIFY(!composer->statusMessage());
        QCOMPARE(composer.delta(), j(R"([{"insert":"\n"}])"));
    }

    void identifiersDiffer()
    {
        std::set<QString> ids;
        qint64 lastSequence = 0;
        for (int i = 0; i < 200; ++i) {
            const QString id = RichTextComposerController::createComposerId(u"image-attachment"_s);
            const QStringList parts = id.split(u'-');
            // The prefix has a dash of its own, so an id splits into four parts: "image",
            // "attachment", a positive number and a sequence number.
            QCOMPARE(parts.size(), 4);
            QCOMPARE(parts.first() + u'-' + parts.at(1), u"image-attachment"_s);
            bool digits = false;
            // The left side of && runs first, so digits is already set by the conversion when the
            // right side reads it.
            QVERIFY(parts.at(2).toLongLong(&digits) > 0 && digits);
            const qint64 sequence = parts.at(3).toLongLong();
            // A sequence that keeps growing makes the ids differ even if the number before it
            // repeats. As lastSequence starts at 0, the first one has to be above 0.
            QVERIFY(sequence > lastSequence);
            lastSequence = sequence;
            ids.insert(id);
        }
        // The set drops duplicates, so its size matches the number of rounds if no id came twice.
        QCOMPARE(ids.size(), std::size_t(200));
    }
};

// Supplies the main function, so this source has to be a test program of its own. The moc output
// is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestRichTextComposerController)
#include "test_rich_text_composer_controller.moc"
