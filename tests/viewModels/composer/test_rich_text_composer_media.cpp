/*
 * Drives the composer controller's image and video actions against a picker and a video service
 * that wait for the test to answer. A test starts a coroutine task, checks what the composer shows
 * while the answer is outstanding, then ends the pick or upload through the fixture and lets
 * runTask finish the task. The answer has to be given before runTask, which would otherwise wait
 * on a task nothing completes. What is then compared is the shared outcome: status message,
 * attachments, the embed in the document, and the delta.
 */
#include "support/composer_controller_fixture.h"
#include "support/composer_document_checks.h"
#include "support/task_runner.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace composerEmbedText;

using UploadEnd = std::function<void(HeldVideoUploadService&)>;
// Both types travel through QTest data columns as QVariant values, so addColumn and QFETCH need
// them known to the meta-type system.
Q_DECLARE_METATYPE(UploadEnd)
Q_DECLARE_METATYPE(ComposerUploadState)

namespace {

using composerTestText::j;

// The strings fill RichTextComposerTexts by position, so their order matters: image label, video
// label, then the started, ready and failed messages. They differ from the defaults so a test can
// tell that the composer uses the texts it was given.
RichTextComposerTexts replyTexts()
{
    return {u"回复图片"_s, u"回复视频"_s, u"正在选择并上传回复视频。"_s,
            u"回复视频已上传，可随回复一起发送。"_s, u"回复视频上传失败。"_s};
}

// The ending is returned as a function because data rows are built before the test's fixture
// exists; the test calls it later with its own video service.
UploadEnd succeeds()
{
    return [](HeldVideoUploadService& videos) { videos.succeed(); };
}

// The exception pointer is captured by value, which keeps the exception alive from the building of
// the row until the upload is ended.
UploadEnd failsWith(std::exception_ptr error)
{
    return [error](HeldVideoUploadService& videos) { videos.fail(error); };
}

// Returns the first video embed in the document, or nothing if there is none. The embed's value is
// turned back into JSON text and parsed, so the tests see what is really stored in the document.
// Callers that dereference the result directly expect a video to be there.
std::optional<PelorandVideoPlaceholderEmbedData> videoEmbed(const ComposerControllerFixture& c)
{
    for (const ComposerEmbed& embed : c.document().embeds()) {
        if (embed.key == u"pelorand-video-placeholder"_s) {
            return PelorandVideoPlaceholderEmbedData::fromJsonString(json::textForm(embed.value));
        }
    }
    return std::nullopt;
}

// Supplies the rows for both threadVideo and replyVideo. The values are streamed by position, so
// both callers must declare the columns as end, kept, state, error, status. The words "ready" and
// "failed" are markers rather than shown texts: each test swaps them for the messages of its own
// composer.
void addUploadEnds()
{
    QTest::newRow("uploaded") << succeeds() << true << ComposerUploadState::uploaded << QString()
                              << u"ready"_s;
    // With kept false the tests return before they read the state, so the pending given here is
    // only a filler.
    QTest::newRow("picker cancelled")
        << failsWith(std::make_exception_ptr(ThreadVideoUploadCanceledException())) << false
        << ComposerUploadState::pending << QString() << u"已取消选择视频。"_s;
    // An upload exception brings its own message, which is expected unchanged both in the status
    // line and on the attachment.
    QTest::newRow("failed with a message")
        << failsWith(std::make_exception_ptr(ThreadVideoUploadException(u"视频太大。"_s))) << true
        << ComposerUploadState::failed << u"视频太大。"_s << u"视频太大。"_s;
    // An exception of a foreign type must not show its text to the user: "socket" is replaced by
    // the general failure message. This is also the one ending for which the tests expect a logged
    // warning.
    QTest::newRow("failed otherwise")
        << failsWith(std::make_exception_ptr(std::runtime_error("socket"))) << true
        << ComposerUploadState::failed << u"failed"_s << u"failed"_s;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the table
// for the slot of the same name.
class TestRichTextComposerMedia final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The label comes from the trimmed file name. When nothing remains after trimming, it is the
    // composer's image label and a number, so the first image becomes "图片 1", or "回复图片 1" with the
    // reply texts.
    void pickAndInsertImage_data()
    {
        QTest::addColumn<bool>("reply");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("named") << false << u" a.png "_s << u"a.png"_s;
        QTest::newRow("blank name") << false << u"  "_s << u"图片 1"_s;
        QTest::newRow("blank name in a reply") << true << QString() << u"回复图片 1"_s;
    }
    void pickAndInsertImage()
    {
        QFETCH(bool, reply);
        QFETCH(QString, name);
        QFETCH(QString, label);
        ComposerControllerFixture composer(reply ? replyTexts() : RichTextComposerTexts());
        // The caret stands at offset 2, after "ab" and before the line break. The image is looked
        // for at offset 3 below, since it goes on a line of its own instead of directly behind the
        // text.
        composer.load(j(R"([{"insert":"ab\n"}])"), ComposerSelection::collapsed(2));
        // The spy is created after the load so that only signals from the insertion count. One
        // signal is expected for the document, attachment and status changes together.
        QSignalSpy changed(composer.composer.get(), &RichTextComposerController::changed);
        // A QCoro task runs at once up to its first suspension, so the picker has already been
        // asked when this call returns.
        QCoro::Task<> task = composer->pickAndInsertImage();
        QCOMPARE(composer.picker->calls.size(), 1);
        composer.picker->pick(u"C:/pics/a.png"_s, name, 2048);
        runTask(std::move(task));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(composer->statusMessage(), u"已添加图片："_s + label);
        QCOMPARE(composer->content().attachments.size(), 1);
        const ComposerAttachment attachment = composer->content().attachments.first();
        QVERIFY(attachment.id.startsWith(u"image-attachment-"_s));
        QCOMPARE(attachment.label, label);
        // Picking does not upload: the image stays pending, and its local path also serves as
        // thumbnail and as the embed's source.
        QCOMPARE(attachment.uploadState, ComposerUploadState::pending);
        QCOMPARE(attachment.localPath, u"C:/pics/a.png"_s);
        QCOMPARE(attachment.thumbnailUrl, u"C:/pics/a.png"_s);
        QCOMPARE(attachment.bytes, qint64(2048));
        const std::optional<ComposerEmbed> embed = composer.document().embedAt(3);
        QVERIFY(embed);
        const auto data =
            PelorandImagePlaceholderEmbedData::fromJsonString(json::textForm(embed->value));
        // The embed and the attachment are tied together only by this id, so a mismatch would
        // leave the picture in the document without its attachment.
        QCOMPARE(data.attachmentId, attachment.id);
        QCOMPARE(data.label, label);
        QCOMPARE(data.sourceUrl, u"C:/pics/a.png"_s);
        QCOMPARE(composerDocumentFault(composer.document()), QString());
    }

    // Two ways to end a pick and two callers give four different messages; a poll picture has its
    // own wording.
    void imagePickEnds_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("forPoll");
        QTest::addColumn<QString>("status");
        QTest::newRow("cancelled") << true << false << u"已取消选择图片。"_s;
        QTest::newRow("failed") << false << false << u"选择图片失败，请稍后再试。"_s;
        QTest::newRow("poll picture cancelled") << true << true << u"已取消选择投票图片。"_s;
        QTest::newRow("poll picture failed")
            << false << true << u"选择投票图片失败，请稍后再试。"_s;
    }
    void imagePickEnds()
    {
        QFETCH(bool, cancel);
        QFETCH(bool, forPoll);
        QFETCH(QString, status);
        ComposerControllerFixture composer;
        // Only a real failure is logged. An expected message that never arrives fails the test
        // too, so this must not be set for the cancelled rows.
        if (!cancel) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Failed to pick"_s));
        }
        // The picker can be ended only once a pick is waiting, so this is called after the task
        // has been started in either branch.
        const auto end = [&composer, cancel] {
            cancel ? composer.picker->cancel() : composer.picker->failPick();
        };
        // The two actions return different task types, so they cannot share a variable. The poll
        // pick reports its failure as an empty result, while the insertion has no result to look
        // at.
        if (forPoll) {
            auto pick = composer->pickImageForVoteOption();
            end();
            QVERIFY(!runTask(std::move(pick)));
        } else {
            auto insert = composer->pickAndInsertImage();
            end();
            runTask(std::move(insert));
        }
        QCOMPARE(composer->statusMessage(), status);
        // A lone line break is the empty document, so neither ending has left a trace of an image.
        QCOMPARE(composer.delta(), j(R"([{"insert":"\n"}])"));
        QVERIFY(composer->content().attachments.isEmpty());
    }

    // These two picks hand their result to the caller instead of inserting it. The document, the
    // attachments and the status line must stay untouched even though the pick succeeded.
    void pickForPollAndNoteAddNothing()
    {
        ComposerControllerFixture composer;
        auto poll = composer->pickImageForVoteOption();
        composer.picker->pick(u"/tmp/p.png"_s, u"p.png"_s);
        // The pick was answered without a third argument, and the last member of the result is
        // expected to be empty accordingly.
        QCOMPARE(runTask(std::move(poll)), (PickedComposerImage{u"/tmp/p.png"_s, u"p.png"_s, {}}));
        auto note = composer->pickImageForDetailsEmbed();
        composer.picker->pick(u"/tmp/n.png"_s, u"n.png"_s);
        const std::optional<PelorandImagePlaceholderEmbedData> data = runTask(std::move(note));
        QVERIFY(data);
        QCOMPARE(data->sourceUrl, u"/tmp/n.png"_s);
        QCOMPARE(data->label, u"n.png"_s);
        // The picture for a note already gets an attachment id of the usual form, although no
        // attachment with that id is listed in the composer yet.
        QVERIFY(data->attachmentId.startsWith(u"image-attachment-"_s));
        QVERIFY(composer->content().attachments.isEmpty());
        QVERIFY(!composer->statusMessage());
        QCOMPARE(composer.delta(), j(R"([{"insert":"\n"}])"));
    }

    // The thread composer's video: attachment and embed, then the upload's end.
    void threadVideo_data()
    {
        QTest::addColumn<UploadEnd>("end");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<ComposerUploadState>("state");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("status");
        addUploadEnds();
    }
    void threadVideo()
    {
        QFETCH(UploadEnd, end);
        QFETCH(bool, kept);
        QFETCH(ComposerUploadState, state);
        QFETCH(QString, error);
        QFETCH(QString, status);
        const RichTextComposerTexts texts;
        ComposerControllerFixture composer;
        // Picks are not held here, so the file is chosen immediately and the upload is already
        // running when the call returns. The checks up to the end of the upload describe that
        // intermediate state.
        QCoro::Task<> task = composer->pickAndInsertVideoEmbed();
        QCOMPARE(composer->statusMessage(), texts.videoUploadStartedMessage);
        QCOMPARE(composer->content().attachments.size(), 1);
        // This is a copy, kept so that the later state can be compared with the one the upload
        // started from.
        const ComposerAttachment started = composer->content().attachments.first();
        QVERIFY(started.id.startsWith(u"video-attachment-"_s));
        QCOMPARE(started.uploadState, ComposerUploadState::uploading);
        QCOMPARE(started.label, texts.videoAttachmentLabel);
        QCOMPARE(started.duration, std::chrono::milliseconds(42'000));
        // The progress starts at 0.18 rather than at zero as soon as the upload begins; it moves
        // to 1.0 on success and back to 0.0 on failure.
        QCOMPARE(started.progress, 0.18);
        QCOMPARE(videoEmbed(composer)->attachmentId, started.id);
        QCOMPARE(composer.videos->uploads.size(), 1);
        // The service must receive exactly the attachment the composer shows, id included, or the
        // result could not be matched to it.
        QCOMPARE(composer.videos->uploads.first().attachment, started);

        if (status == u"failed"_s) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Failed to upload a video"_s));
        }
        end(*composer.videos);
        runTask(std::move(task));
        // Turns the row's marker into the composer's own message. Any other status, such as the
        // cancel text, is compared literally.
        const QString expectedStatus = status == u"ready"_s    ? texts.videoUploadReadyMessage
                                       : status == u"failed"_s ? texts.videoUploadFailedMessage
                                                               : status;
        QCOMPARE(composer->statusMessage(), expectedStatus);
        // A failed video stays, with its error, so the user can see it; a cancelled one takes both
        // the attachment and the embed away.
        QCOMPARE(composer->content().attachments.size(), kept ? 1 : 0);
        QCOMPARE(videoEmbed(composer).has_value(), kept);
        if (!kept) {
            return;
        }
        const ComposerAttachment attachment = composer->content().attachments.first();
        QCOMPARE(attachment.id, started.id);
        QCOMPARE(attachment.uploadState, state);
        // Success also has to reach the document: the embed receives the signed address as its
        // source and the thumbnail as its poster, not just the attachment.
        if (state == ComposerUploadState::uploaded) {
            const PelorandVideoPlaceholderEmbedData embed = *videoEmbed(composer);
            QCOMPARE(embed.sourceUrl, attachment.signedRemoteUrl);
            QCOMPARE(embed.posterUrl, attachment.thumbnailUrl);
            QCOMPARE(attachment.progress, 1.0);
        } else {
            QCOMPARE(attachment.errorMessage,
                     error == u"failed"_s ? texts.videoUploadFailedMessage : error);
            QCOMPARE(attachment.progress, 0.0);
        }
    }

    // An upload that ends after its embed was deleted changes neither the document nor the
    // attachments, and says nothing about a video that is gone.
    void threadVideoEndsAfterItsEmbedWasDeleted()
    {
        ComposerControllerFixture composer;
        QCoro::Task<> task = composer->pickAndInsertVideoEmbed();
        // The composer starts empty, so the video embed sits at offset 0 and removing one
        // character deletes it. Its attachment goes with it while the upload is still running.
        composer.document().replace(0, 1, QString());
        QVERIFY(composer->content().attachments.isEmpty());
        // Taken after the deletion, so the comparison below shows that the late success neither
        // restores the embed nor changes anything else.
        const QString delta = composer.delta();
        composer.videos->succeed();
        runTask(std::move(task));
        QCOMPARE(composer.delta(), delta);
        QVERIFY(composer->content().attachments.isEmpty());
        QCOMPARE(composer->statusMessage(), std::nullopt);
    }

    // Nothing shows a video while its file is being chosen; a refused or cancelled pick adds
    // nothing and says why.
    void videoShowsOnlyOnceItsFileIsChosen_data()
    {
        QTest::addColumn<bool>("reply");
        QTest::addColumn<QString>("refusal"); // empty: the file is chosen
        QTest::newRow("thread, chosen") << false << QString();
        QTest::newRow("reply, chosen") << true << QString();
        QTest::newRow("thread, no length")
            << false << ThreadVideoUploadService::missingDurationMessage;
        QTest::newRow("reply, cancelled") << true << u"已取消选择视频。"_s;
    }
    void videoShowsOnlyOnceItsFileIsChosen()
    {
        QFETCH(bool, reply);
        QFETCH(QString, refusal);
        ComposerControllerFixture composer(reply ? replyTexts() : RichTextComposerTexts());
        // Must be set before the task starts, because the task asks for a file straight away.
        composer.videos->holdPicks = true;
        // Both entry points share the picking step. They differ in that the reply's video is only
        // an attachment, while the thread's video also gets an embed.
        QCoro::Task<> task =
            reply ? composer->addVideoAttachment() : composer->pickAndInsertVideoEmbed();
        QCOMPARE(composer.videos->picks.size(), 1);
        QVERIFY(composer->content().attachments.isEmpty());
        QVERIFY(!videoEmbed(composer));
        QCOMPARE(composer->statusMessage(), std::nullopt);
        QVERIFY(composer.videos->uploads.isEmpty());

        if (!refusal.isEmpty()) {
            // The refusal text decides the exception type: the cancel text gives the cancel
            // exception, which needs no message here, and any other text is carried by the upload
            // exception.
            composer.videos->picks.last().call->fail(
                refusal == ThreadVideoUploadCanceledException::canceledMessage
                    ? std::make_exception_ptr(ThreadVideoUploadCanceledException())
                    : std::make_exception_ptr(ThreadVideoUploadException(refusal)));
            runTask(std::move(task));
            QVERIFY(composer->content().attachments.isEmpty());
            QVERIFY(!videoEmbed(composer));
            // Unlike a failure during the upload, a refusal at this stage leaves no failed
            // attachment behind; the reason appears only in the status line.
            QCOMPARE(composer->statusMessage(), std::optional(refusal));
            QVERIFY(composer.videos->uploads.isEmpty());
            return;
        }
        // The answer starts from the attachment the composer proposed and changes only path and
        // label, so the id stays the one the composer knows.
        ComposerAttachment chosen = composer.videos->picks.last().attachment;
        chosen.localPath = u"/videos/clip.mp4"_s;
        chosen.label = u"clip.mp4"_s;
        composer.videos->picks.last().call->answer(chosen);
        // The task may resume only when the event loop runs, so the start of the upload is waited
        // for instead of being checked directly.
        QTRY_COMPARE(composer.videos->uploads.size(), 1);
        QCOMPARE(composer->content().attachments.size(), 1);
        QCOMPARE(composer->content().attachments.first().label, u"clip.mp4"_s);
        QCOMPARE(videoEmbed(composer).has_value(), !reply);
        // The held upload has to end, or the task could not finish.
        composer.videos->succeed();
        runTask(std::move(task));
    }

    // What the status says about a video goes with the video, however it is removed.
    void videoStatusGoesWithTheVideo_data()
    {
        QTest::addColumn<QString>("how");
        // Qt Test stores a plain character literal as a QString, which matches the column's type.
        QTest::newRow("panel") << "panel";
        QTest::newRow("card") << "card";
        QTest::newRow("keys") << "keys";
    }
    void videoStatusGoesWithTheVideo()
    {
        QFETCH(QString, how);
        ComposerControllerFixture composer;
        QCoro::Task<> task = composer->pickAndInsertVideoEmbed();
        // A failure with a message leaves the video in place together with a status about it,
        // which gives each way of removal something to clear.
        composer.videos->fail(std::make_exception_ptr(ThreadVideoUploadException(u"视频太大。"_s)));
        runTask(std::move(task));
        QCOMPARE(composer->statusMessage(), std::optional(u"视频太大。"_s));
        const QString id = composer->content().attachments.first().id;
        const qsizetype offset = composer.document().embeds().front().offset;
        if (how == u"panel") {
            composer->removeAttachment(id);
        } else if (how == u"card") {
            composer->removeEmbed(offset);
        } else {
            // Deleting by keys is an edit of the document alone. The flush makes the controller
            // take in that edit before the attachments and the status are checked.
            composer.document().replace(offset, 1, QString());
            composer->flushPendingChanges();
        }
        QVERIFY(composer->content().attachments.isEmpty());
        QCOMPARE(composer->statusMessage(), std::nullopt);
    }

    // The reply sheet's video has no embed: kept by id until removed, cancelled or replaced.
    void replyVideo_data()
    {
        QTest::addColumn<UploadEnd>("end");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<ComposerUploadState>("state");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("status");
        addUploadEnds();
    }
    void replyVideo()
    {
        QFETCH(UploadEnd, end);
        QFETCH(bool, kept);
        QFETCH(ComposerUploadState, state);
        QFETCH(QString, error);
        QFETCH(QString, status);
        const RichTextComposerTexts texts = replyTexts();
        ComposerControllerFixture composer(texts);
        QSignalSpy changed(composer.composer.get(), &RichTextComposerController::changed);
        QCoro::Task<> task = composer->addVideoAttachment();
        // The new attachment and its status message reach listeners in a single signal.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(composer->statusMessage(), texts.videoUploadStartedMessage);
        QCOMPARE(composer->content().attachments.first().label, u"回复视频"_s);
        // A reply consisting of nothing but a video still uploading already counts as content,
        // even though its document is empty.
        QVERIFY(composer->hasPublishableContentExcludingVoteEmbeds());

        // Typing, caret moves and further embeds keep it.
        composer.document().insertText(u"回复"_s);
        composer.document().setSelection(ComposerSelection::collapsed(0));
        composer->insertDividerEmbed();
        // No embed stands for this video, so matching attachments against the document after these
        // edits would drop it unless its id were remembered.
        QCOMPARE(composer->content().attachments.size(), 1);

        if (status == u"failed"_s) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Failed to upload a video"_s));
        }
        end(*composer.videos);
        runTask(std::move(task));
        const QString expectedStatus = status == u"ready"_s    ? texts.videoUploadReadyMessage
                                       : status == u"failed"_s ? texts.videoUploadFailedMessage
                                                               : status;
        QCOMPARE(composer->statusMessage(), expectedStatus);
        // One more edit makes the composer match its attachments again: a kept video must survive
        // that, and a cancelled one must not return.
        composer.document().insertText(u"!"_s);
        QCOMPARE(composer->content().attachments.size(), kept ? 1 : 0);
        if (!kept) {
            return;
        }
        QCOMPARE(composer->content().attachments.first().uploadState, state);
        if (state == ComposerUploadState::failed) {
            QCOMPARE(composer->content().attachments.first().errorMessage,
                     error == u"failed"_s ? texts.videoUploadFailedMessage : error);
        }
        const QString id = composer->content().attachments.first().id;
        composer->removeAttachment(id);
        QVERIFY(composer->content().attachments.isEmpty());
        // What was said about it goes with it.
        QCOMPARE(composer->statusMessage(), std::nullopt);
        // After removal the id must be forgotten as well, so a further edit does not bring the
        // video back.
        composer.document().insertText(u"?"_s);
        QVERIFY(composer->content().attachments.isEmpty());
    }

    // Replacing the content ends the special keeping of a reply video. From then on the attachment
    // needs an embed like any other.
    void replyVideoLeavesWithAReplacedContent()
    {
        ComposerControllerFixture composer(replyTexts());
        QCoro::Task<> task = composer->addVideoAttachment();
        composer.videos->succeed();
        runTask(std::move(task));
        const ComposerAttachment video = composer->content().attachments.first();
        RichTextComposerContent content;
        content.deltaJson = QuillDelta::fromJsonString(j(R"([{"insert":"新\n"}])"));
        // The video is handed over explicitly, though the new delta has no embed for it. The edit
        // that follows is what drops it.
        content.attachments = {video};
        composer->replaceContent(content);
        composer.document().insertText(u"x"_s);
        QVERIFY(composer->content().attachments.isEmpty());
    }

    // A pick or upload that ends after dispose changes nothing and tells nobody.
    void resultsAfterDisposeChangeNothing()
    {
        ComposerControllerFixture composer;
        QCoro::Task<> image = composer->pickAndInsertImage();
        QCoro::Task<> video = composer->pickAndInsertVideoEmbed();
        // The snapshot is taken with the video still uploading and the image pick still open; this
        // unfinished state is what must remain.
        const RichTextComposerContent before = composer->content();
        const std::optional<QString> status = composer->statusMessage();
        composer->dispose();
        // Created after dispose, so that only signals caused by the late answers would be counted.
        QSignalSpy changed(composer.composer.get(), &RichTextComposerController::changed);
        composer.picker->pick(u"/tmp/a.png"_s, u"a.png"_s);
        composer.videos->succeed();
        // Both tasks must still run to their end after dispose; a task left suspended would keep
        // its caller waiting.
        runTask(std::move(image));
        runTask(std::move(video));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(composer->content(), before);
        QCOMPARE(composer->statusMessage(), status);
    }

    // The controller may even be gone when the answer comes.
    void resultsAfterDeletionAreDropped()
    {
        ComposerControllerFixture composer;
        QCoro::Task<> image = composer->pickAndInsertImage();
        QCoro::Task<> video = composer->addVideoAttachment();
        composer->dispose();
        // Frees the controller while both coroutines are suspended inside its methods. The picker
        // and the video service belong to the fixture as well, so they can still be answered
        // afterwards.
        composer.composer.reset();
        composer.picker->pick(u"/tmp/a.png"_s, u"a.png"_s);
        // A cancelled upload normally removes the attachment and sets a status, both of which
        // would need the controller that is gone. There is nothing left to compare; the test
        // passes if both tasks finish without a crash or an exception.
        composer.videos->fail(std::make_exception_ptr(ThreadVideoUploadCanceledException()));
        runTask(std::move(image));
        runTask(std::move(video));
    }
};

// Provides the main function that runs the class. The moc file included after it is needed because
// a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestRichTextComposerMedia)
#include "test_rich_text_composer_media.moc"
