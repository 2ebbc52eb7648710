/*
 * Checks how the composer turns its draft into the content that is sent. A build first checks the
 * videos, then uploads pending images one by one, and finally writes the body HTML with the remote
 * addresses. The fixture joins a controller to services that hold each upload until the test
 * answers it, and it records the status texts on the way. Tests start a build, answer its uploads
 * in order, and then collect the result or the failure. The build cache is shared between builds
 * of one composer, so a fresh result for unchanged content needs a reset first.
 */
#include "services/composer/composer_export_check.h"
#include "support/composer_controller_fixture.h"
#include "support/composer_document_checks.h"
#include "support/held_image_upload_service.h"
#include "support/task_runner.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace composerEmbedText;

using UploadFailure = std::function<std::exception_ptr()>;
// A row holds a function that makes the failure, not the failure itself. An empty function can
// thus stand for an upload that succeeds.
Q_DECLARE_METATYPE(UploadFailure)
Q_DECLARE_METATYPE(ComposerUploadState)

namespace {

using composerTestText::deltaOf;
using composerTestText::j;

// The doubled backslash leaves a backslash and an n in the JSON text, which the JSON parser turns
// into the line break that ends a block's line.
const QString kLineBreak = u"{\"insert\":\"\\n\"}"_s;

// A composer over a held picker and held image and video uploads.
struct SubmitFixture {
    // The services are declared before the composer because its initialiser uses them. The fixture
    // keeps its own shared pointers, so a test can still answer an upload after the composer has
    // been freed.
    std::shared_ptr<HeldImagePicker> picker = std::make_shared<HeldImagePicker>();
    std::shared_ptr<HeldImageUploadService> images = std::make_shared<HeldImageUploadService>();
    std::shared_ptr<HeldVideoUploadService> videos = std::make_shared<HeldVideoUploadService>();
    std::unique_ptr<RichTextComposerController> composer =
        std::make_unique<RichTextComposerController>(picker, images, videos);
    // Every new status text the listeners were shown, in turn.
    QStringList statuses;
    // Starts empty like the composer's own status, so a signal that leaves the status unset adds
    // nothing to the list.
    std::optional<QString> lastStatus;

    SubmitFixture()
    {
        // The composer is both sender and context, so the connection ends with it. The lambda
        // keeps a pointer to the fixture, which therefore must not be moved.
        QObject::connect(composer.get(), &RichTextComposerController::changed, composer.get(),
                         [this] {
                             // The signal also fires for changes other than the status, so only a
                             // text that differs from the last one is recorded. A cleared status
                             // is recorded as an empty string.
                             if (composer->statusMessage() != lastStatus) {
                                 lastStatus = composer->statusMessage();
                                 statuses.append(lastStatus.value_or(QString()));
                             }
                         });
    }

    // Each operation alone on its line.
    void load(const QStringList& blockOps) const
    {
        // Two operations X and Y become X, line break, Y, line break. An embed takes one position,
        // so the blocks start at offsets 0, 2, 4 and so on, which tests that edit by offset rely
        // on.
        QStringList ops;
        for (const QString& op : blockOps) {
            ops << op << kLineBreak;
        }
        // The delta goes in through the document's controller without any attachments; the
        // composer derives those from the embeds it finds.
        composer->controller().setDelta(deltaOf(u"["_s + ops.join(u',') + u"]"_s),
                                        ComposerSelection::collapsed(0));
    }
    QStringList attachmentIds() const
    {
        QStringList ids;
        for (const ComposerAttachment& attachment : composer->content().attachments) {
            ids << attachment.id;
        }
        return ids;
    }
    // An unknown id makes value() throw, which ends the test with an error instead of comparing an
    // attachment that is not there.
    ComposerAttachment attachment(const QString& id) const
    {
        return composer->findAttachmentById(id).value();
    }
};

// The name serves as the id, and with ".png" as label and local path: "a" gives the label "a.png"
// at "/tmp/a.png". A local path like this is what makes the image need an upload.
QString imageAt(const QString& name)
{
    return imageOp(name, name + u".png"_s, u"/tmp/"_s + name + u".png"_s);
}

// The address depends on the name, so a test can tell from the finished post whether each image
// received its own upload's answer.
QString remoteAddressOf(const QString& name)
{
    return u"https://img.example/"_s + name + u".png"_s;
}

// The embed carries only an id and no address, so whatever address the post shows must come from
// the attachment.
QString videoOp(const QString& id)
{
    PelorandVideoPlaceholderEmbedData data;
    data.attachmentId = id;
    return embedOp(quill_embed_keys::kVideoPlaceholder, data.toJsonString());
}

// The die is stored without results; those appear only in the HTML that a build writes.
QString diceOp()
{
    return embedOp(quill_embed_keys::kDice, PelorandDiceEmbedData(20, 1000).toJsonString());
}

// How a build ended: "built", or the kind of failure and its text.
QString outcomeOf(QCoro::Task<RichTextComposerContent> task)
{
    // The two upload exceptions are caught before the general one, which keeps their kind visible
    // in the prefix and uses their message instead of what().
    try {
        runTask(std::move(task));
        return u"built"_s;
    } catch (const ComposerImageUploadException& failure) {
        return u"image: "_s + failure.message();
    } catch (const ThreadVideoUploadException& failure) {
        return u"video: "_s + failure.message();
    } catch (const std::exception& failure) {
        return u"error: "_s + QString::fromUtf8(failure.what());
    }
}

// This message is written for the user, so the composer is expected to show it unchanged.
std::exception_ptr uploadRefused()
{
    return std::make_exception_ptr(ComposerImageUploadException(u"图片太大。"_s));
}

// Stands for a failure with no text fit for the user. An open composer replaces it with a general
// message, while a closed one passes it on untouched.
std::exception_ptr socketFailed()
{
    return std::make_exception_ptr(std::runtime_error("socket"));
}

} // namespace

// Apart from cacheKey, which calls a static function and needs no composer, each test works on a
// SubmitFixture of its own.
class TestRichTextComposerSubmit final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pending images go one after another, each shown in the status line, and the post carries
    // their new addresses while the editor's document keeps its own.
    void uploadsPendingImagesInTurn()
    {
        SubmitFixture f;
        f.load({imageAt(u"a"_s), imageAt(u"b"_s), imageAt(u"c"_s)});
        QCOMPARE(f.attachmentIds(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        const QuillDelta delta = f.composer->content().deltaJson;

        // The build runs at once until it waits for the first image, so one upload is already held
        // when the loop begins.
        auto build = f.composer->buildSubmitExportedContentAsync(std::nullopt);
        // Each answer resumes the build far enough to start the next upload before succeed
        // returns. Only because of that can the next round read the newest upload without running
        // the event loop.
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s}) {
            const ComposerAttachment sent = f.images->uploads.last().attachment;
            QCOMPARE(sent.id, name);
            QCOMPARE(sent.uploadState, ComposerUploadState::uploading);
            QCOMPARE(sent.progress, 0.35);
            // The image sent is the same one the composer shows, so the uploading state and its
            // progress are visible while the upload waits.
            QCOMPARE(f.attachment(name), sent);
            f.images->succeed(remoteAddressOf(name));
        }
        const RichTextComposerContent built = runTask(std::move(build));

        QCOMPARE(f.images->uploads.size(), 3);
        // The counter shows position and total, so three images give 1/3 to 3/3. The last text
        // follows when the final upload has been answered.
        QCOMPARE(f.statuses,
                 (QStringList{u"正在上传图片 1/3：a.png"_s, u"正在上传图片 2/3：b.png"_s,
                              u"正在上传图片 3/3：c.png"_s, u"图片已上传，正在生成发送内容。"_s}));
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s}) {
            const ComposerAttachment uploaded = f.attachment(name);
            QCOMPARE(uploaded.uploadState, ComposerUploadState::uploaded);
            QCOMPARE(uploaded.progress, 1.0);
            QCOMPARE(uploaded.remoteUrl, remoteAddressOf(name));
            QVERIFY2(built.bodyHtml->contains(u"src=\""_s + remoteAddressOf(name) + u'"'),
                     qPrintable(*built.bodyHtml));
        }
        // A local path left in the post would point to a file that no reader has.
        QVERIFY(!built.bodyHtml->contains(u"/tmp/"_s));
        // The remote addresses go only into the HTML. The returned delta is still the editor's,
        // and the editor's own content does not receive the HTML in return.
        QCOMPARE(built.deltaJson, delta);
        QCOMPARE(built.attachments, f.composer->content().attachments);
        QVERIFY(!f.composer->content().bodyHtml);
    }

    // The second of three fails: the first keeps its address, the second is failed, the third
    // untouched; the next attempt uploads only those two.
    void failureStopsTheUploads_data()
    {
        QTest::addColumn<UploadFailure>("failure");
        QTest::addColumn<QString>("message");
        // The plain function is wrapped explicitly because the streamed value must have exactly
        // the column's type.
        QTest::newRow("the upload's own") << UploadFailure(uploadRefused) << u"图片太大。"_s;
        QTest::newRow("any other")
            << UploadFailure(socketFailed) << u"图片上传失败，请稍后再试。"_s;
    }
    void failureStopsTheUploads()
    {
        QFETCH(UploadFailure, failure);
        QFETCH(QString, message);
        SubmitFixture f;
        f.load({imageAt(u"a"_s), imageAt(u"b"_s), imageAt(u"c"_s)});
        auto first = f.composer->buildSubmitExportedContentAsync(std::nullopt);
        f.images->succeed(remoteAddressOf(u"a"_s));
        // Only a failure without a message of its own is logged. The expectation has to be set
        // before the failure is delivered, and would itself fail the test if no warning came.
        if (message != u"图片太大。"_s) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Failed to upload"_s));
        }
        f.images->fail(failure());
        // Both kinds of failure leave the build as an image upload exception, so the caller can
        // show the message without knowing the cause.
        QCOMPARE(outcomeOf(std::move(first)), u"image: "_s + message);

        // The build stops at the second image; the third was never handed to the service.
        QCOMPARE(f.images->uploads.size(), 2);
        QCOMPARE(f.composer->statusMessage(), message);
        QCOMPARE(f.attachment(u"a"_s).uploadState, ComposerUploadState::uploaded);
        QCOMPARE(f.attachment(u"a"_s).remoteUrl, remoteAddressOf(u"a"_s));
        const ComposerAttachment failed = f.attachment(u"b"_s);
        QCOMPARE(failed.uploadState, ComposerUploadState::failed);
        QCOMPARE(failed.errorMessage, message);
        QCOMPARE(failed.progress, 0.0);
        QVERIFY(!failed.remoteUrl);
        QCOMPARE(f.attachment(u"c"_s).uploadState, ComposerUploadState::pending);

        // With the list cleared, only the texts of the second attempt remain. Its counting starts
        // over at 1/2, because the first image is already uploaded and no longer counts.
        f.statuses.clear();
        f.composer->resetSubmitBuildCache();
        auto second = f.composer->buildSubmitExportedContentAsync(std::nullopt);
        // A failed image is taken up again like a pending one and keeps its place in the order,
        // before the third.
        QCOMPARE(f.images->uploads.last().attachment.id, u"b"_s);
        f.images->succeed(remoteAddressOf(u"b"_s));
        QCOMPARE(f.images->uploads.last().attachment.id, u"c"_s);
        f.images->succeed(remoteAddressOf(u"c"_s));
        QCOMPARE(outcomeOf(std::move(second)), u"built"_s);
        // Two uploads from the first attempt and two from the second; the first image is not sent
        // twice.
        QCOMPARE(f.images->uploads.size(), 4);
        QCOMPARE(f.statuses,
                 (QStringList{u"正在上传图片 1/2：b.png"_s, u"正在上传图片 2/2：c.png"_s,
                              u"图片已上传，正在生成发送内容。"_s}));
        // A later success must also clear the error left by the failed attempt.
        QVERIFY(!f.attachment(u"b"_s).errorMessage);
    }

    // An image whose embed was deleted while another one uploaded is passed over.
    void imageDeletedMeanwhileIsPassedOver()
    {
        SubmitFixture f;
        f.load({imageAt(u"a"_s), imageAt(u"b"_s), imageAt(u"c"_s)});
        auto build = f.composer->buildSubmitExportedContentAsync(std::nullopt);
        // The images stand at offsets 0, 2 and 4, each followed by a line break. Removing two
        // characters from offset 2 takes the second image together with its line break.
        f.composer->controller().replace(2, 2, QString());
        QCOMPARE(f.attachmentIds(), (QStringList{u"a"_s, u"c"_s}));
        f.images->succeed(remoteAddressOf(u"a"_s));
        QCOMPARE(f.images->uploads.last().attachment.id, u"c"_s);
        // The numbering is fixed when the build starts. The deleted image keeps its number, so the
        // status jumps from 1/3 to 3/3.
        QCOMPARE(f.composer->statusMessage(), u"正在上传图片 3/3：c.png"_s);
        f.images->succeed(remoteAddressOf(u"c"_s));
        QCOMPARE(outcomeOf(std::move(build)), u"built"_s);
        QCOMPARE(f.images->uploads.size(), 2);
    }

    // A picture or video whose address a post may not carry is never left out silently: the
    // build stops with a message and the draft stays as it was.
    void unpublishableMediaStopsTheBuild_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("picture at a blob address")
            << imageOp(u"a"_s, u"a.png"_s, u"blob:https://vizu.test/1"_s)
            << u"unwritten: 有图片的地址无法发布，本次未发送，草稿已保留。"_s;
        // The same picture one level deeper: the note carries its own list of operations, and the
        // check has to look inside it.
        QTest::newRow("picture inside a note")
            << detailsOp(u"["_s + imageOp(u"a"_s, u"a.png"_s, u"blob:https://vizu.test/1"_s) +
                         u","_s + kLineBreak + u"]"_s)
            << u"unwritten: 有图片的地址无法发布，本次未发送，草稿已保留。"_s;
        // The embed brings its own address, so this case ends with the export's message and not
        // with one of the messages about a video's upload.
        PelorandVideoPlaceholderEmbedData video;
        video.attachmentId = u"v"_s;
        video.sourceUrl = u"blob:https://vizu.test/2"_s;
        QTest::newRow("video at a blob address")
            << embedOp(quill_embed_keys::kVideoPlaceholder, video.toJsonString())
            << u"unwritten: 有视频的地址无法发布，本次未发送，草稿已保留。"_s;
        // The counterpart that is allowed. It is built without any upload being answered, so a
        // picture that already has an https address is not sent to the service.
        QTest::newRow("picture at an https address")
            << imageOp(u"a"_s, u"a.png"_s, u"https://pic.vizu.test/a.png"_s) << u"built"_s;
    }
    void unpublishableMediaStopsTheBuild()
    {
        QFETCH(QString, op);
        QFETCH(QString, outcome);
        SubmitFixture f;
        f.load({op});
        const QString before = f.composer->content().deltaJson.toJsonString();
        QString actual;
        // The export exception is caught here by its own type, because outcomeOf has no branch for
        // it. Another type of exception would escape and fail the test.
        try {
            runTask(f.composer->buildSubmitExportedContentAsync(std::nullopt));
            actual = u"built"_s;
        } catch (const ComposerExportException& failure) {
            actual = u"unwritten: "_s + failure.message();
        }
        QCOMPARE(actual, outcome);
        // The stopped build must leave the draft's delta as it was, which is what the shown
        // message promises.
        QCOMPARE(f.composer->content().deltaJson.toJsonString(), before);
    }

    // An image nested in a note has to be found, uploaded and given its remote address just like
    // one in the main text.
    void imageInsideANoteIsUploaded()
    {
        SubmitFixture f;
        f.load({detailsOp(u"["_s + imageAt(u"n"_s) + u","_s + kLineBreak + u"]"_s)});
        auto build = f.composer->buildSubmitExportedContentAsync(std::nullopt);
        QCOMPARE(f.images->uploads.size(), 1);
        QCOMPARE(f.images->uploads.last().attachment.id, u"n"_s);
        f.images->succeed(remoteAddressOf(u"n"_s));
        const RichTextComposerContent built = runTask(std::move(build));
        QCOMPARE(f.attachment(u"n"_s).uploadState, ComposerUploadState::uploaded);
        const qsizetype details = built.bodyHtml->indexOf(u"<details"_s);
        // Without this check, a missing note would give -1 and the position test below would
        // accept the address anywhere in the HTML.
        QVERIFY2(details >= 0, qPrintable(*built.bodyHtml));
        QVERIFY(built.bodyHtml->indexOf(remoteAddressOf(u"n"_s)) > details);
    }

    // Every video the document shows must be uploaded with an address before any image goes.
    void videoCheck_data()
    {
        QTest::addColumn<bool>("hasAttachment");
        QTest::addColumn<ComposerUploadState>("state");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("remoteUrl");
        QTest::addColumn<QString>("signedUrl");
        QTest::addColumn<bool>("inNote");
        // The failure's text, or the address the post shows.
        QTest::addColumn<QString>("expected");
        const auto uploaded = ComposerUploadState::uploaded;
        const auto failed = ComposerUploadState::failed;
        const QString stillUploading = u"视频附件仍在上传，请稍候再发。"_s;
        // The state given here is never used, since no attachment is created for the row.
        QTest::newRow("no attachment") << false << uploaded << QString() << QString() << QString()
                                       << false << u"当前视频附件已丢失，请重新插入后再试。"_s;
        // The surrounding spaces are trimmed from the error before it is reported; when only
        // spaces are given, as in the next row, a general text takes its place.
        QTest::newRow("failed with its text") << true << failed << u" 转码失败。 "_s << QString()
                                              << QString() << false << u"转码失败。"_s;
        QTest::newRow("failed without text") << true << failed << u"  "_s << QString() << QString()
                                             << false << u"视频附件上传失败，请移除后重试。"_s;
        // A video that has not started yet is reported with the same text as one that is under
        // way.
        QTest::newRow("pending") << true << ComposerUploadState::pending << QString() << QString()
                                 << QString() << false << stillUploading;
        QTest::newRow("uploading") << true << ComposerUploadState::uploading << QString()
                                   << QString() << QString() << false << stillUploading;
        QTest::newRow("uploading inside a note")
            << true << ComposerUploadState::uploading << QString() << QString() << QString() << true
            << stillUploading;
        // Addresses made only of spaces count as missing, even though both are set and the state
        // says uploaded.
        QTest::newRow("uploaded without an address")
            << true << uploaded << QString() << u"  "_s << u" "_s << false
            << u"视频附件还未生成可用地址，请稍候再试。"_s;
        QTest::newRow("uploaded") << true << uploaded << QString() << u"https://v.example/r.mp4"_s
                                  << QString() << false << u"https://v.example/r.mp4"_s;
        // When both addresses are present, the post shows the signed one; the plain remote address
        // is the fallback used in the row before.
        QTest::newRow("signed address preferred")
            << true << uploaded << QString() << u"https://v.example/r.mp4"_s
            << u"https://v.example/s.mp4"_s << false << u"https://v.example/s.mp4"_s;
    }
    void videoCheck()
    {
        QFETCH(bool, hasAttachment);
        QFETCH(ComposerUploadState, state);
        QFETCH(QString, error);
        QFETCH(QString, remoteUrl);
        QFETCH(QString, signedUrl);
        QFETCH(bool, inNote);
        QFETCH(QString, expected);
        SubmitFixture f;
        const QString video =
            inNote ? detailsOp(u"["_s + videoOp(u"v"_s) + u","_s + kLineBreak + u"]"_s)
                   : videoOp(u"v"_s);
        // The draft holds a pending image ahead of the video. If the build uploaded images before
        // it checked the videos, the image would already have been sent in the failing rows.
        RichTextComposerContent content;
        content.deltaJson = deltaOf(u"["_s + imageAt(u"a"_s) + u","_s + kLineBreak + u","_s +
                                    video + u","_s + kLineBreak + u"]"_s);
        ComposerAttachment image;
        image.id = u"a"_s;
        image.label = u"a.png"_s;
        image.localPath = u"/tmp/a.png"_s;
        content.attachments = {image};
        if (hasAttachment) {
            ComposerAttachment attachment;
            attachment.id = u"v"_s;
            attachment.type = ComposerAttachmentType::video;
            attachment.uploadState = state;
            attachment.label = u"视频"_s;
            // A null string leaves the field unset, while a string of spaces sets it to blank
            // text. The rows need the two cases kept apart.
            attachment.errorMessage = error.isNull() ? std::nullopt : std::optional(error);
            attachment.remoteUrl = remoteUrl.isNull() ? std::nullopt : std::optional(remoteUrl);
            attachment.signedRemoteUrl =
                signedUrl.isNull() ? std::nullopt : std::optional(signedUrl);
            content.attachments.append(attachment);
        }
        // The attachments are supplied with the content, so the video's state comes from the row
        // and is not derived from the embed.
        f.composer->replaceContent(content);

        auto build = f.composer->buildSubmitExportedContentAsync(std::nullopt);
        // An expected value that begins with "https:" marks the rows that succeed; any other value
        // is the text of the failure.
        if (!expected.startsWith(u"https:"_s)) {
            QCOMPARE(outcomeOf(std::move(build)), u"video: "_s + expected);
            QVERIFY(f.images->uploads.isEmpty());
            QCOMPARE(f.attachment(u"a"_s).uploadState, ComposerUploadState::pending);
            // A refused video is reported only through the exception; the status line stays empty.
            QVERIFY(!f.composer->statusMessage());
            return;
        }
        // With the video accepted, the build goes on to the image and waits for this answer.
        f.images->succeed(remoteAddressOf(u"a"_s));
        const RichTextComposerContent built = runTask(std::move(build));
        QVERIFY2(built.bodyHtml->contains(u"src=\""_s + expected + u'"'),
                 qPrintable(*built.bodyHtml));
    }

    // The key holds the delta, the attachments and the poll id, not a video's signed address.
    void cacheKey()
    {
        RichTextComposerContent content;
        content.deltaJson = deltaOf(u"["_s + videoOp(u"v"_s) + u","_s + kLineBreak + u"]"_s);
        ComposerAttachment video;
        video.id = u"v"_s;
        video.type = ComposerAttachmentType::video;
        video.uploadState = ComposerUploadState::uploaded;
        video.remoteUrl = u"https://v.example/r.mp4"_s;
        content.attachments = {video};
        const QString key = RichTextComposerController::submitBuildCacheKey(content, std::nullopt);
        const QString withPoll = RichTextComposerController::submitBuildCacheKey(content, 12);
        QVERIFY(key != withPoll);
        // The poll id is the last part of the key. Without a poll that part is empty and the key
        // ends in the separator; with poll 12 it ends in "|12".
        QVERIFY(key.endsWith(u'|'));
        QVERIFY(withPoll.endsWith(u"|12"_s));

        RichTextComposerContent changed = content;
        changed.attachments.first().signedRemoteUrl = u"https://v.example/s.mp4"_s;
        // A signed address that changes by itself still leads to the same cached build, while a
        // new remote address does not.
        QCOMPARE(RichTextComposerController::submitBuildCacheKey(changed, std::nullopt), key);
        changed.attachments.first().remoteUrl = u"https://v.example/other.mp4"_s;
        QVERIFY(RichTextComposerController::submitBuildCacheKey(changed, std::nullopt) != key);
        // Starts again from the untouched content, so the delta is the only difference from the
        // first key.
        changed = content;
        changed.deltaJson = deltaOf(j(R"([{"insert":"x\n"}])"));
        QVERIFY(RichTextComposerController::submitBuildCacheKey(changed, std::nullopt) != key);
    }

    // A build for the created poll is not answered from the build without it.
    void pollIdReachesThePostPastTheCache()
    {
        SubmitFixture f;
        PelorandVoteEmbedData vote;
        vote.title = u"去哪"_s;
        vote.options = {{u"甲"_s, {}, {}}, {u"乙"_s, {}, {}}};
        f.load({embedOp(quill_embed_keys::kVotePlaceholder, vote.toJsonString())});
        // This build comes first on purpose: it fills the cache for the same content without a
        // poll id, and the second build must not be answered from it.
        const QString preview = *f.composer->buildSubmitExportedContent(std::nullopt).bodyHtml;
        QVERIFY2(!preview.contains(u"data-vote-id"_s), qPrintable(preview));
        const QString created = *f.composer->buildSubmitExportedContent(12).bodyHtml;
        QVERIFY2(created.contains(u"data-vote-id=\"12\""_s), qPrintable(created));
    }

    // Without a reset the same content gives the same post, dice included; a reset rolls them
    // again. The answered document keeps the dice as the editor has them.
    void diceRolledAnewOnlyAfterAReset()
    {
        SubmitFixture f;
        // One die stands in the main text and one inside a note, so a finished post must contain
        // two sets of results.
        f.load({diceOp(), detailsOp(u"["_s + diceOp() + u","_s + kLineBreak + u"]"_s)});
        const QuillDelta delta = f.composer->content().deltaJson;
        QSignalSpy changed(f.composer.get(), &RichTextComposerController::changed);

        const RichTextComposerContent first =
            runTask(f.composer->buildSubmitExportedContentAsync(std::nullopt));
        QCOMPARE(first.bodyHtml->count(u"results=\""_s), 2);
        QCOMPARE(first.deltaJson, delta);
        // The rolls exist only in the HTML; had they been written into the editor's document, the
        // delta would have changed as well.
        QVERIFY(!f.composer->content().deltaJson.toJsonString().contains(u"results"_s));
        const RichTextComposerContent again =
            runTask(f.composer->buildSubmitExportedContentAsync(std::nullopt));
        QCOMPARE(again.bodyHtml, first.bodyHtml);
        // With nothing to upload, neither build changes the composer, so no signal is sent and no
        // status is set.
        QCOMPARE(changed.count(), 0);
        QVERIFY(!f.composer->statusMessage());

        // Dropping the cached build is what lets the unchanged content be exported, and its dice
        // rolled, once more.
        f.composer->resetSubmitBuildCache();
        const RichTextComposerContent rolled =
            runTask(f.composer->buildSubmitExportedContentAsync(std::nullopt));
        QVERIFY(rolled.bodyHtml != first.bodyHtml);
        QCOMPARE(rolled.deltaJson, delta);
    }

    // The screen may close, or even free, the composer while an upload runs: the answer then
    // touches nothing and nothing is built from the unrecorded uploads; a failure goes on to the
    // caller as it came.
    void uploadEndsAfterTheComposerClosed_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::addColumn<UploadFailure>("failure");
        QTest::addColumn<QString>("outcome");
        // Two fates of the composer and three endings of the upload give six rows.
        for (const bool destroyed : {false, true}) {
            const char* how = destroyed ? "freed" : "disposed";
            // The empty function means that the upload succeeds. The build must still fail,
            // because the address could not be recorded in a composer that has closed.
            QTest::addRow("%s, uploaded", how)
                << destroyed << UploadFailure()
                << u"error: the composer closed during the submit build"_s;
            QTest::addRow("%s, refused", how)
                << destroyed << UploadFailure(uploadRefused) << u"image: 图片太大。"_s;
            // The original text "socket" comes through here, whereas an open composer would have
            // turned it into its general image message.
            QTest::addRow("%s, socket failed", how)
                << destroyed << UploadFailure(socketFailed) << u"error: socket"_s;
        }
    }
    void uploadEndsAfterTheComposerClosed()
    {
        QFETCH(bool, destroyed);
        QFETCH(UploadFailure, failure);
        QFETCH(QString, outcome);
        SubmitFixture f;
        f.load({imageAt(u"a"_s), imageAt(u"b"_s)});
        auto build = f.composer->buildSubmitExportedContentAsync(std::nullopt);
        // Both snapshots are taken while the first image is uploading, so they hold its uploading
        // state and the 1/2 status.
        const RichTextComposerContent before = f.composer->content();
        const std::optional<QString> status = f.composer->statusMessage();
        f.composer->dispose();
        // Created after dispose, so a signal sent by dispose itself would not count, and before
        // the composer may be freed, since a spy needs a living object to attach to.
        QSignalSpy changed(f.composer.get(), &RichTextComposerController::changed);
        if (destroyed) {
            f.composer.reset();
        }
        // The image service is still held by the fixture, so the upload can be answered even when
        // the composer no longer exists.
        failure ? f.images->fail(failure()) : f.images->succeed(remoteAddressOf(u"a"_s));
        QCOMPARE(outcomeOf(std::move(build)), outcome);
        // The second image is never sent: once the composer has closed, the build does not go on
        // to another upload.
        QCOMPARE(f.images->uploads.size(), 1);
        // With the composer freed there is no state left to compare, and its pointer is null.
        if (!destroyed) {
            QCOMPARE(changed.count(), 0);
            QCOMPARE(f.composer->content(), before);
            QCOMPARE(f.composer->statusMessage(), status);
        }
    }
};

QTEST_MAIN(TestRichTextComposerSubmit)
#include "test_rich_text_composer_submit.moc"
