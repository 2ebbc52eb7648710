/*
 * Tests the reply sheet's view model from draft to published reply, including its status texts,
 * polls, video and failures. Most tests send through VizuReplyPublishService to a fake forum
 * server and read what arrived from m_state; those that need a chosen failure or a send left
 * hanging use ScriptedReplyPublisher instead. Poll creation and video upload are scripted in both
 * cases. init() rebuilds the session, the routes and these scripted services, so it has to run
 * before services() or forumModel() is used.
 */
#include "auth/auth_session_manager.h"
#include "network/app_http_client.h"
#include "services/composer/composer_image_upload_service.h"
#include "services/composer/thread_publish_service.h"
#include "services/composer/thread_video_upload_service.h"
#include "services/composer/vote_create_service.h"
#include "support/fake_composer_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_session_routes.h"
#include "support/held_composer_media.h"
#include "support/scripted_file_picker.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "utils/app_context.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/reply_compose_default_services.h"
#include "viewModels/composer/reply_compose_view_model.h"
#include "viewModels/composer/rich_text_composer_controller.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Creates polls by script; counts the calls.
class ReplyScriptedVoteCreator final : public VoteCreateService {
public:
    // Replaced by a test to return another id, or to throw; the default id is 41.
    std::function<qint64()> answer = [] { return qint64(41); };
    int calls = 0;

    QCoro::Task<VoteCreationResult> createVote(ThreadVoteDraft draft) override
    {
        // Counted before the answer is asked for, so a call whose answer throws counts too.
        ++calls;
        co_return VoteCreationResult{answer(), std::move(draft)};
    }
};

// Publishes replies by script: answers with `answer` (which may throw), or, while `hold` is
// set, waits until the test answers the held call.
class ScriptedReplyPublisher final : public ThreadPublishService {
public:
    std::function<ComposerSubmissionReceipt()> answer = [] {
        return ComposerSubmissionReceipt{u"回复成功"_s};
    };
    bool hold = false;
    // Set only by a publishReply call made while hold is true, so a test must have a send under
    // way before it uses this.
    std::shared_ptr<HeldComposerCall<ComposerSubmissionReceipt>> held;
    // Each draft is recorded before the answer or the wait, so failed and held sends are included.
    QList<ReplyDraft> drafts;

    QCoro::Task<ComposerSubmissionReceipt> publishRichTextThread(RichTextThreadDraft,
                                                                 ThreadPublishOptions) override
    {
        // This is not a coroutine, so the exception leaves the call itself instead of being
        // carried by a task.
        throw std::logic_error("the reply sheet sends no threads");
    }
    QCoro::Task<ComposerSubmissionReceipt> publishReply(ReplyDraft draft) override
    {
        drafts.append(draft);
        if (hold) {
            held = std::make_shared<HeldComposerCall<ComposerSubmissionReceipt>>();
            // The call is handed its own shared pointer, so the waiting task can share ownership
            // of it.
            return held->result(held);
        }
        return answerNow();
    }

private:
    // A coroutine of its own, because publishReply is none: what answer throws is kept in the task
    // and appears when the task is awaited, as with a real request.
    QCoro::Task<ComposerSubmissionReceipt> answerNow() { co_return answer(); }
};

// Equal arguments give equal polls. Passing another firstOption gives a poll with the same title
// but changed content, which is what makes an already created poll outdated.
PelorandVoteEmbedData replyPoll(const QString& title, const QString& firstOption = u"甲"_s)
{
    PelorandVoteEmbedData data;
    data.title = title;
    data.options = {PelorandVoteOptionEmbedData{firstOption, std::nullopt, std::nullopt},
                    PelorandVoteOptionEmbedData{u"乙"_s, std::nullopt, std::nullopt}};
    return data;
}

// In a raw string the \n stays two characters, so the JSON parser reads it as the escape for the
// line break that ends the text.
const QString kReplyBody = uR"([{"insert":"好帖\n"}])"_s;

} // namespace

class TestReplyComposeViewModel final : public QObject {
    Q_OBJECT

    FakeForumFixture m_forum;
    // The state behind the fake composer routes: tests read the received replies from it and use
    // it to make a route fail or to change its data.
    std::shared_ptr<FakeComposerState> m_state;
    std::unique_ptr<SignedInForum> m_signedIn;
    std::shared_ptr<ReplyScriptedVoteCreator> m_votes;
    std::shared_ptr<HeldVideoUploadService> m_videos;
    // One folder for the whole run, unlike the members that init() replaces.
    QTemporaryDir m_crops;

    // Only the publisher differs between tests. The poll and video services are shared with the
    // members, so a test can count calls or finish an upload after the model has taken its
    // services.
    ReplyComposeServices services(std::shared_ptr<ThreadPublishService> publisher)
    {
        ReplyComposeServices built;
        built.publishService = std::move(publisher);
        built.voteCreateService = m_votes;
        built.videoUploadService = m_videos;
        built.imageUploadService = std::make_shared<NoopComposerImageUploadService>();
        built.imagePicker = std::make_shared<HeldImagePicker>();
        built.cropFolder = m_crops.path();
        return built;
    }

    // A composer replying to thread 7 (quoting quotePid) through the fake forum.
    std::shared_ptr<ReplyComposeViewModel> forumModel(std::optional<QString> quotePid = {},
                                                      bool allowVideo = true)
    {
        return ReplyComposeViewModel::create(
            services(std::make_shared<VizuReplyPublishService>(
                m_signedIn->session(), m_forum.client(), std::move(quotePid), u"7"_s)),
            allowVideo);
    }

    // Replaces the whole document and puts the caret at 0, so a test that needs both body and poll
    // writes the body first.
    static void write(ReplyComposeViewModel& vm, const QString& deltaJson)
    {
        vm.documentController().setDelta(QuillDelta::fromJsonString(deltaJson),
                                         ComposerSelection::collapsed(0));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_forum.start());
        QVERIFY(m_crops.isValid());
    }

    void init()
    {
        // Qt Test calls init() before each test function and each data row, so calls, uploads and
        // received replies start from nothing every time.
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        FakeSessionRoutes::install(m_forum.server(), m_forum.endpoints());
        m_state = registerFakeComposerRoutes(m_forum.server(), u"vizu.test"_s);
        m_votes = std::make_shared<ReplyScriptedVoteCreator>();
        m_videos = std::make_shared<HeldVideoUploadService>();
    }

    // The forum's client is shared by all tests, so requests are ended here before the next test
    // sets up its routes. The guard time is the limit for that.
    void cleanup() { QVERIFY(FakeForumFixture::endRequests(m_forum.client(), kTryHangGuardMs)); }

    void startsWithTheReplyTexts()
    {
        const auto vm = forumModel({}, true);
        QCOMPARE(vm->readinessText(), u"请先输入正文、插入折叠说明/图片，或添加视频附件"_s);
        QCOMPARE(vm->panelDescriptionText(),
                 u"已选择的图片会在发送前自动上传，视频会先上传并把远端地址写入回复。"_s);
        // Without video the description drops its part about uploading videos and keeps the one
        // about images.
        QCOMPARE(forumModel({}, false)->panelDescriptionText(),
                 u"已选择的图片会在发送前自动上传。"_s);
        const RichTextComposerTexts& texts = vm->composer().texts();
        QCOMPARE(texts.imageAttachmentLabelPrefix, u"回复图片"_s);
        QCOMPARE(texts.videoAttachmentLabel, u"回复视频"_s);
        QCOMPARE(texts.videoUploadStartedMessage, u"正在选择并上传回复视频。"_s);
        QCOMPARE(texts.videoUploadReadyMessage, u"回复视频已上传，可随回复一起发送。"_s);
        QCOMPARE(texts.videoUploadFailedMessage, u"回复视频上传失败。"_s);
        write(*vm, kReplyBody);
        // The text follows the document at once; no event loop has to run in between.
        QCOMPARE(vm->readinessText(), u"草稿可发送"_s);
    }

    // A reply to a floor reaches the forum with its quote and its body in the reply dialect.
    void publishesAReplyToAFloor()
    {
        const auto vm = forumModel(u"42"_s);
        write(*vm, kReplyBody);
        QSignalSpy messages(vm.get(), &ReplyComposeViewModel::messageRequested);
        // submit() answers true once the reply is published. A success sends no messageRequested,
        // which is why the spy stays empty.
        QVERIFY(runTask(vm->submit()));
        QVERIFY(!vm->isSubmitting());
        QCOMPARE(messages.size(), 0);
        QCOMPARE(m_state->replies.size(), 1);
        const FakeComposerState::Reply& reply = m_state->replies.first();
        QCOMPARE(reply.tid, u"7"_s);
        QCOMPARE(reply.quoteId, u"42"_s);
        // The break that ends the document closes the paragraph and leaves no empty one behind.
        QCOMPARE(reply.content, u"<p>好帖</p>"_s);
        QVERIFY(reply.videoUrl.isEmpty());
    }

    // A video added from the toolbar has no embed; its address goes with the reply.
    void videoFromTheToolbarGoesWithTheReply()
    {
        m_state->uploadLimitData["video_time_max"] = 600;
        const auto vm = forumModel();
        // The task runs up to the held upload as soon as it is called, so the upload and the
        // started message can be checked before anything is awaited.
        auto adding = vm->addVideoAttachment();
        QCOMPARE(m_videos->uploads.size(), 1);
        QCOMPARE(vm->statusMessage(), std::optional(u"正在选择并上传回复视频。"_s));
        // A video still uploading already counts as content, although the body is empty.
        QVERIFY(vm->hasPublishableContent());
        // Releases the held upload; without it the wait on the next line would not finish.
        m_videos->succeed();
        runTask(std::move(adding));
        QCOMPARE(vm->statusMessage(), std::optional(u"回复视频已上传，可随回复一起发送。"_s));
        // No text was written, so this also shows that a video alone is enough to send.
        QVERIFY(runTask(vm->submit()));
        QCOMPARE(m_state->replies.size(), 1);
        QVERIFY(!m_state->replies.first().videoUrl.isEmpty());

        // Not offered on the route's sheet: nothing is picked.
        const auto withoutVideo = forumModel({}, false);
        runTask(withoutVideo->addVideoAttachment());
        // Still the one upload from the first model, as m_videos is shared by both.
        QCOMPARE(m_videos->uploads.size(), 1);
        QVERIFY(withoutVideo->composer().content().attachments.isEmpty());
    }

    // A poll alone is nothing to send: nothing is created or published.
    void pollAloneIsNotSent()
    {
        const auto vm = forumModel();
        vm->upsertVoteEmbed(replyPoll(u"投票"_s));
        QVERIFY(vm->voteDraft());
        // The draft does have a poll, but a poll does not count as content. submit() therefore
        // stops before the step that creates it, and calls stays 0.
        QVERIFY(!vm->hasPublishableContent());
        QVERIFY(!runTask(vm->submit()));
        QCOMPARE(vm->statusMessage(), std::optional(u"回复草稿还没有可发送内容。"_s));
        QCOMPARE(m_votes->calls, 0);
        QCOMPARE(m_state->replies.size(), 0);
    }

    // A status that no longer holds goes: "nothing to send" once there is something, the
    // created poll's once the poll changed.
    void statusesGoWhenTheyNoLongerHold()
    {
        const auto vm = forumModel();
        QVERIFY(!runTask(vm->submit()));
        QCOMPARE(vm->statusMessage(), std::optional(ReplyComposeViewModel::emptyDraftMessage));
        write(*vm, kReplyBody);
        QCOMPARE(vm->readinessText(), ReplyComposeViewModel::readyText);
        // Once the edits have settled, as the sheet's footer is told.
        QTRY_COMPARE(vm->statusMessage(), std::nullopt);

        vm->upsertVoteEmbed(replyPoll(u"投票"_s));
        // Fails only the next reply request, so it has to be set before submit(). The forum
        // reports the refusal in the body, with code 0 and its reason in msg.
        m_state->failNext(FakeComposerState::createReply,
                          FakeHttpResponse::json(R"({"code":0,"msg":"回复太频繁"})"));
        QVERIFY(!runTask(vm->submit()));
        // The status joins two parts: the poll exists and can be kept for a retry, followed by the
        // forum's own reason.
        QCOMPARE(vm->statusMessage(),
                 std::optional(u"投票已创建，可直接重试回复发送。回复太频繁"_s));
        // The title is the same and only the first option differs, yet that is enough to drop both
        // the created id and the status, at once and without waiting for the event loop.
        vm->upsertVoteEmbed(replyPoll(u"投票"_s, u"丙"_s));
        QCOMPARE(vm->createdVoteId(), std::nullopt);
        QCOMPARE(vm->statusMessage(), std::nullopt);
    }

    // A failed publish keeps the created poll for the retry; a changed poll is created anew.
    void pollIsCreatedOnceAcrossAFailedPublish()
    {
        const auto vm = forumModel();
        write(*vm, kReplyBody);
        vm->upsertVoteEmbed(replyPoll(u"投票"_s));
        m_state->failNext(FakeComposerState::createReply,
                          FakeHttpResponse::json(R"({"code":0,"msg":"回复太频繁"})"));
        QSignalSpy messages(vm.get(), &ReplyComposeViewModel::messageRequested);
        QVERIFY(!runTask(vm->submit()));
        QCOMPARE(m_votes->calls, 1);
        // The id is kept although the submit as a whole failed; the retry below depends on it.
        QCOMPARE(vm->createdVoteId(), std::optional<qint64>(41));
        QCOMPARE(vm->statusMessage(),
                 std::optional(u"投票已创建，可直接重试回复发送。回复太频繁"_s));
        QCOMPARE(messages.size(), 1);
        // The message carries only the forum's reason, while the status above also mentions the
        // created poll.
        QCOMPARE(messages.first().first().toString(), u"回复太频繁"_s);

        QVERIFY(runTask(vm->submit()));
        // The retry used the kept id: no second poll was created, and the published content refers
        // to 41.
        QCOMPARE(m_votes->calls, 1);
        QCOMPARE(m_state->replies.size(), 1);
        QVERIFY(m_state->replies.first().content.contains(u"data-vote-id=\"41\""_s));

        // The body's edits keep the poll; the poll's own do not.
        ComposerDocumentController& document = vm->documentController();
        document.setSelection(ComposerSelection::collapsed(0));
        document.insertText(u"又"_s);
        // The id also outlives a successful send, so it is the comparison of polls that decides,
        // not the sending.
        QCOMPARE(vm->createdVoteId(), std::optional<qint64>(41));
        vm->upsertVoteEmbed(replyPoll(u"投票"_s, u"丙"_s));
        QCOMPARE(vm->createdVoteId(), std::nullopt);
        // A different id makes the new poll distinguishable from the first in the published
        // content.
        m_votes->answer = [] { return qint64(42); };
        QVERIFY(runTask(vm->submit()));
        QCOMPARE(m_votes->calls, 2);
        QVERIFY(m_state->replies.last().content.contains(u"data-vote-id=\"42\""_s));
        vm->removeVoteEmbed();
        QCOMPARE(vm->voteDraft(), std::nullopt);
        QCOMPARE(vm->createdVoteId(), std::nullopt);
    }

    // What each failure shows; the draft stays for another send.
    void failures_data()
    {
        // kind selects the step that fails: 0, 2 and 3 are thrown by the publisher, 1 comes from a
        // poll service that cannot create polls. Exceptions made for the user show their own text;
        // others show a general one, so "connection refused" does not appear.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("image upload") << 0 << u"图片上传失败（500）。"_s;
        QTest::newRow("poll creation") << 1 << u"投票创建服务未配置。"_s;
        QTest::newRow("publish") << 2 << u"回复发送服务未配置。"_s;
        QTest::newRow("anything else") << 3 << u"回复草稿发送失败。"_s;
    }
    void failures()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        auto publisher = std::make_shared<ScriptedReplyPublisher>();
        publisher->answer = [kind]() -> ComposerSubmissionReceipt {
            switch (kind) {
            case 0:
                throw ComposerImageUploadException(u"图片上传失败（500）。"_s);
            case 2:
                throw ReplyPublishException(u"回复发送服务未配置。"_s);
            default:
                throw std::runtime_error("connection refused");
            }
        };
        ReplyComposeServices built = services(publisher);
        if (kind == 1) {
            // Replaced before the model takes the services, since built is moved into create().
            built.voteCreateService = std::make_shared<NoopVoteCreateService>();
        }
        const auto vm = ReplyComposeViewModel::create(std::move(built), true);
        write(*vm, kReplyBody);
        if (kind == 1) {
            vm->upsertVoteEmbed(replyPoll(u"投票"_s));
        }
        // A copy taken before the send, so that the draft can be compared after the failure.
        const ReplyDraft before = vm->draft();
        QSignalSpy messages(vm.get(), &ReplyComposeViewModel::messageRequested);
        QVERIFY(!runTask(vm->submit()));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), message);
        QVERIFY(!vm->isSubmitting());
        QCOMPARE(vm->draft().deltaJson, before.deltaJson);
        // Poll creation comes before publishing, so when it fails the publisher is not reached. In
        // the other cases it got exactly one draft.
        QCOMPARE(publisher->drafts.size(), kind == 1 ? 0 : 1);
    }

    // The services the sheet builds, with and without what the forum's need.
    void defaultServices_data()
    {
        QTest::addColumn<QString>("tid");
        QTest::addColumn<bool>("withClient");
        QTest::addColumn<QString>("message");
        // Both rows with a bad tid provide the client, so it is the tid that is refused; the last
        // row has a usable tid and lacks only the client.
        QTest::newRow("blank tid") << u"  "_s << true << u"当前回复缺少 tid，暂时无法发送。"_s;
        QTest::newRow("tid of letters") << u"7a"_s << true << u"当前回复缺少 tid，暂时无法发送。"_s;
        QTest::newRow("no client") << u"7"_s << false << u"回复发送服务未配置。"_s;
    }
    void defaultServices()
    {
        QFETCH(QString, tid);
        QFETCH(bool, withClient);
        QFETCH(QString, message);
        AppContext context;
        if (withClient) {
            // Client and session are provided together or not at all, and both belong to the
            // fixtures, which outlive this local context.
            context.provideValue(&m_forum.client(), u"AppHttpClient"_s);
            context.provideValue(&m_signedIn->session(), u"AuthSessionManager"_s);
        }
        ReplyComposeServices built = buildDefaultReplyComposeServices(
            context, tid, std::nullopt, std::make_shared<ScriptedFilePicker>());
        QVERIFY(built.imagePicker);
        QVERIFY(built.videoUploadService);
        // Image upload and poll creation fall back to services that do nothing exactly when the
        // client is missing. The picker and the video service are there in both cases.
        QCOMPARE(bool(std::dynamic_pointer_cast<NoopComposerImageUploadService>(
                     built.imageUploadService)),
                 !withClient);
        QCOMPARE(bool(std::dynamic_pointer_cast<NoopVoteCreateService>(built.voteCreateService)),
                 !withClient);
        built.cropFolder = m_crops.path();
        const auto vm = ReplyComposeViewModel::create(std::move(built), true);
        write(*vm, kReplyBody);
        QSignalSpy messages(vm.get(), &ReplyComposeViewModel::messageRequested);
        QVERIFY(!runTask(vm->submit()));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), message);
        QCOMPARE(m_state->replies.size(), 0);
        // Only POST requests are counted, so a read would not fail the test. The point is that a
        // refused reply has changed nothing on the forum.
        int writes = 0;
        for (const FakeHttpRequest& request : m_forum.server().requests()) {
            writes += request.method == "POST" ? 1 : 0;
        }
        QCOMPARE(writes, 0);
    }

    // A send outlives its sheet: it is still published, and nothing is said afterwards.
    void sendOutlivesTheSheet()
    {
        auto publisher = std::make_shared<ScriptedReplyPublisher>();
        // Keeps the first send waiting until the test answers it, which leaves time to close the
        // sheet in between.
        publisher->hold = true;
        auto vm = ReplyComposeViewModel::create(services(publisher), true);
        write(*vm, kReplyBody);
        auto sending = vm->submit();
        QVERIFY(vm->isSubmitting());
        // A submit during a send answers false and adds no draft, so the reply is not sent twice.
        QVERIFY(!runTask(vm->submit()));
        QCOMPARE(publisher->drafts.size(), 1);
        // Attached after the send has started, so only what is signalled from dispose() onwards is
        // counted.
        QSignalSpy changes(vm.get(), &ChangeNotifier::changed);
        QSignalSpy messages(vm.get(), &ReplyComposeViewModel::messageRequested);
        vm->dispose();
        // The composer stays with the send: what its uploads answer is still recorded.
        QVERIFY(!vm->composer().isDisposed());
        const std::weak_ptr<ReplyComposeViewModel> weak = vm;
        // Gives up the test's own reference. From here on only the running send can still keep the
        // model alive.
        vm.reset();
        // Even a failure that would otherwise be shown to the user stays silent after dispose().
        publisher->held->fail(std::make_exception_ptr(ReplyPublishException(u"晚了"_s)));
        QVERIFY(!runTask(std::move(sending)));
        // Nothing holds the model once the send has ended. A reference kept by a callback would
        // show up here.
        QVERIFY(weak.expired());
        QCOMPARE(changes.size(), 0);
        QCOMPARE(messages.size(), 0);
    }
};

// The moc file below holds the meta-object code of the Q_OBJECT class above, so it has to be
// included after that class.
QTEST_MAIN(TestReplyComposeViewModel)
#include "test_reply_compose_view_model.moc"
