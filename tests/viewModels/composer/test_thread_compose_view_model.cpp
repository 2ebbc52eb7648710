/*
 * Drives a thread composer view model through writing, restoring, sending, failing and closing,
 * with scripted publish and poll services and a fake forum that serves the edit page. The forum
 * server starts once for the whole run, while init() gives each test, and each data row, its own
 * sign-in, forum state, publisher and poll creator. Tests put a title, body and poll into the view
 * model, run its tasks to their end, then compare what it shows with what the publisher recorded.
 * Request counts and draft counts are compared as absolute numbers, so both records have to start
 * empty in each test. For cases about timing, a held publisher call or an answer gate keeps a task
 * open while the test changes things around it.
 */
#include "services/composer/composer_image_upload_service.h"
#include "services/composer/thread_edit_page_service.h"
#include "services/composer/thread_video_upload_service.h"
#include "services/composer/vote_create_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_composer_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/held_composer_media.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/rich_text_composer_controller.h"
#include "viewModels/composer/thread_compose_view_model.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using Json = nlohmann::ordered_json;

// Publishes by script: answers at once with `answer` (which may throw), or, while `hold` is set,
// waits until the test answers the held call.
class ScriptedThreadPublisher final : public ThreadPublishService {
public:
    // Tests swap this between sends. It is read at the moment of the send, so a failing answer can
    // be replaced by a good one for the retry.
    std::function<ComposerSubmissionReceipt()> answer = [] {
        return ComposerSubmissionReceipt{u"主贴已发送"_s};
    };
    bool hold = false;
    // Set only once a held send has reached the publisher, so a test waits for it to become
    // non-null before answering. Each further held send replaces it.
    std::shared_ptr<HeldComposerCall<ComposerSubmissionReceipt>> held;
    QList<RichTextThreadDraft> drafts;
    QList<ThreadPublishOptions> options;

    // Not a coroutine itself: the draft and the options are recorded as soon as it is called,
    // before any answer exists. A send that later fails therefore still counts in `drafts`, which
    // is how the tests tell a failed send from one refused earlier.
    QCoro::Task<ComposerSubmissionReceipt>
    publishRichTextThread(RichTextThreadDraft draft, ThreadPublishOptions chosen) override
    {
        drafts.append(draft);
        options.append(chosen);
        if (hold) {
            held = std::make_shared<HeldComposerCall<ComposerSubmissionReceipt>>();
            return held->result(held);
        }
        return answerNow();
    }
    // Throws straight from the call instead of through a task, since no co_return makes this a
    // coroutine.
    QCoro::Task<ComposerSubmissionReceipt> publishReply(ReplyDraft) override
    {
        throw std::logic_error("the thread composer sends no replies");
    }

private:
    // A coroutine so that an exception thrown by `answer` is stored in the task and comes out
    // where the task is awaited, as with a real failed request, instead of escaping from
    // publishRichTextThread.
    QCoro::Task<ComposerSubmissionReceipt> answerNow() { co_return answer(); }
};

// Creates polls by script; counts the calls.
class ScriptedVoteCreator final : public VoteCreateService {
public:
    // 41 marks a freshly created poll. It differs from the 77 used for a restored one, so a test
    // can tell which of the two ids was sent.
    std::function<qint64()> answer = [] { return qint64(41); };
    int calls = 0;

    // The count goes up before the answer is made, so a creation that throws would be counted too.
    // The draft is handed back inside the result together with the new id.
    QCoro::Task<VoteCreationResult> createVote(ThreadVoteDraft draft) override
    {
        ++calls;
        co_return VoteCreationResult{answer(), std::move(draft)};
    }
};

// publish and publishAfterVote throw the same exception and differ only in whether the draft holds
// a poll. voteCreate fails before the publisher is reached, and so needs a view model with other
// services.
enum class FailureKind { imageUpload, video, voteCreate, publish, publishAfterVote, other };

// Builds a two-option poll. Changing only `firstOption` gives a poll with the same title but
// another configuration, which is what the tests use to make a created id go stale.
PelorandVoteEmbedData poll(const QString& title, const QString& firstOption = u"甲"_s)
{
    PelorandVoteEmbedData data;
    data.title = title;
    data.options = {PelorandVoteOptionEmbedData{firstOption, std::nullopt, std::nullopt},
                    PelorandVoteOptionEmbedData{u"乙"_s, std::nullopt, std::nullopt}};
    return data;
}

// One Quill insert. The trailing newline belongs to it, as a Quill document ends with one.
const QString kBody = uR"([{"insert":"正文\n"}])"_s;

} // namespace

// Qt Test carries the values of data columns through the meta-type system, so the types used in
// addColumn and QFETCH are declared to it.
Q_DECLARE_METATYPE(FailureKind)
Q_DECLARE_METATYPE(FakeHttpResponse)
Q_DECLARE_METATYPE(std::optional<FakeHttpResponse>)

class TestThreadComposeViewModel final : public QObject {
    Q_OBJECT

    FakeForumFixture m_forum;
    // Replaced by init() before each test. Threads kept and answers queued here do not reach the
    // next test, although the server behind it stays the same.
    std::shared_ptr<FakeComposerState> m_state;
    std::unique_ptr<SignedInForum> m_signedIn;
    std::shared_ptr<ScriptedThreadPublisher> m_publisher;
    std::shared_ptr<ScriptedVoteCreator> m_votes;
    // Shared by all tests and deleted with the test object.
    QTemporaryDir m_crops;

    // A composer for a new thread (no tid) or the edit of tid; with the edit page of the fake
    // forum when asked.
    std::shared_ptr<ThreadComposeViewModel> model(std::optional<QString> tid = std::nullopt,
                                                  bool withEditPage = false)
    {
        ThreadComposeServices services;
        services.imageUploadService = std::make_shared<NoopComposerImageUploadService>();
        services.threadPublishService = m_publisher;
        // Without this the edit page service stays unset. An edit can then still be filled in by
        // hand and sent, but not restored, which is the case "no edit page service" checks.
        if (withEditPage) {
            services.editPageService = std::make_shared<ThreadEditPageService>(m_forum.client());
        }
        services.videoUploadService = std::make_shared<HeldVideoUploadService>();
        services.voteCreateService = m_votes;
        services.imagePicker = std::make_shared<HeldImagePicker>();
        services.cropFolder = m_crops.path();
        return ThreadComposeViewModel::create(std::move(services), std::move(tid));
    }

    // Replaces the whole document and leaves the caret at its start, so a test that types at
    // another place has to set the selection first.
    static void write(ThreadComposeViewModel& vm, const QString& deltaJson)
    {
        vm.richTextController().setDelta(QuillDelta::fromJsonString(deltaJson),
                                         ComposerSelection::collapsed(0));
    }

    // Keeps a thread on the fake forum for the edit page to show.
    void keepThread(const QString& tid, const QString& title,
                    const QString& html = QStringLiteral("<p>原来的正文</p>"),
                    const Json& jsonV3Content = Json::array())
    {
        FakeComposerState::Thread thread;
        thread.tid = tid;
        thread.title = title;
        thread.content = html;
        // The body is stored twice, as HTML and as a JSON document. With the default empty JSON
        // content the text can only come from the HTML, while restoredPollKeepsItsId adds its poll
        // only to the JSON.
        thread.format = Json{{"htmlV3", html.toStdString()},
                             {"jsonV3", {{"type", "doc"}, {"content", jsonV3Content}}},
                             {"imgList", Json::array()},
                             {"videoInfo", {{"extra", 1}}}};
        // restoresAnEditedThread expects the theater and selfOnly options from a thread kept with
        // these values, so change them and its expectations together.
        thread.tagIdList = u"50771,"_s;
        thread.zoneId = 253;
        thread.visibleRange = u"SELF_SEE"_s;
        m_state->threads.insert(tid, thread);
    }

    // Counts only requests for the edit page, so other traffic to the fake forum does not disturb
    // the comparison. The 788 in the path is also the topic id that restoresAnEditedThread expects
    // in the sent draft.
    int editPageRequests() const
    {
        int count = 0;
        for (const FakeHttpRequest& request : m_forum.server().requests()) {
            count += request.path.startsWith(u"/newpost/788/"_s) ? 1 : 0;
        }
        return count;
    }

private Q_SLOTS:
    // Qt Test runs this once, before the first test. A failed check here ends the run, since
    // nothing below works without the server.
    void initTestCase()
    {
        QVERIFY(m_forum.start());
        QVERIFY(m_crops.isValid());
    }

    // Runs before each test function and, for tests with data, before each row.
    void init()
    {
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        // The returned state is what the routes answer from, so a thread inserted later in a test
        // is visible to the next request.
        m_state = registerFakeComposerRoutes(m_forum.server(), u"vizu.test"_s);
        m_publisher = std::make_shared<ScriptedThreadPublisher>();
        m_votes = std::make_shared<ScriptedVoteCreator>();
    }

    // Runs after each test and row. Requests still open must end within the guard time, otherwise
    // the test fails here instead of leaking a late answer into the next one.
    void cleanup() { QVERIFY(FakeForumFixture::endRequests(m_forum.client(), kTryHangGuardMs)); }

    void newThreadStartsEmptyAndNeedsNoRestore()
    {
        const auto vm = model();
        QVERIFY(!vm->isEditMode());
        QCOMPARE(vm->pageTitle(), u"发送主贴"_s);
        QCOMPARE(vm->publishButtonLabel(), u"发送主贴"_s);
        QVERIFY(!vm->canPublish());
        QCOMPARE(vm->publishOptions(), ThreadPublishOptions());
        runTask(vm->initialize());
        QVERIFY(!vm->isRestoring());
        QCOMPARE(vm->restoreError(), std::nullopt);
        // A new thread has nothing to load, so initialize() must finish without any request. The
        // count covers all paths, so the sign-in done in init() may not show up in it either.
        QCOMPARE(m_forum.server().requests().size(), 0);
    }

    // Together the rows say that a title with more than spaces is needed, plus a body or a
    // complete poll. An incomplete poll blocks the send even when there is a body. In `pollTitle`
    // a null string means no poll at all, while " " means a poll whose title is blank.
    void canPublish_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("pollTitle");
        QTest::addColumn<bool>("expected");
        QTest::newRow("title of spaces") << u"   "_s << kBody << QString() << false;
        QTest::newRow("three letters (the length rule is the page's)")
            << u"abc"_s << kBody << QString() << true;
        QTest::newRow("no body") << u"标题"_s << QString() << QString() << false;
        QTest::newRow("only a ready poll") << u"标题"_s << QString() << u"投票"_s << true;
        QTest::newRow("only a poll without its title") << u"标题"_s << QString() << u" "_s << false;
        QTest::newRow("body and a poll without its title") << u"标题"_s << kBody << u" "_s << false;
    }

    void canPublish()
    {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, pollTitle);
        QFETCH(bool, expected);
        const auto vm = model();
        vm->updateTitle(title);
        if (!body.isEmpty()) {
            write(*vm, body);
        }
        // Tests for null so that only the rows with QString() go without a poll; the " " rows do
        // insert one.
        if (!pollTitle.isNull()) {
            vm->upsertVoteEmbed(poll(pollTitle));
        }
        QCOMPARE(vm->canPublish(), expected);
    }

    // What the page shows of each failure, in both modes; the send ends and the options stay.
    void failureMapping_data()
    {
        // A null `status` means that no status message is expected after the failure; checkFailure
        // turns it into nullopt. The loop makes each of the six kinds a row for a new thread and a
        // row for an edit.
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        for (const bool edit : {false, true}) {
            const char* mode = edit ? "edit: " : "new: ";
            QTest::addRow("%simage upload", mode)
                << FailureKind::imageUpload << edit << u"图片上传失败（500）。"_s << QString();
            QTest::addRow("%svideo", mode)
                << FailureKind::video << edit << u"视频附件仍在上传，请稍候再发。"_s << QString();
            // Here the status repeats the message, because no poll exists yet that a retry could
            // reuse.
            QTest::addRow("%spoll creation", mode)
                << FailureKind::voteCreate << edit << u"投票创建服务未配置。"_s
                << u"投票创建服务未配置。"_s;
            QTest::addRow("%spublish", mode)
                << FailureKind::publish << edit << u"主贴发送失败（502）。"_s << QString();
            // The status is a sentence about the poll that was created, followed by the message
            // itself. The poll sentence differs between sending and saving, while the publisher's
            // own message is passed on unchanged in both modes.
            QTest::addRow("%spublish after the poll was created", mode)
                << FailureKind::publishAfterVote << edit << u"主贴发送失败（502）。"_s
                << (edit ? u"投票已创建，可直接重试主贴保存。主贴发送失败（502）。"_s
                         : u"投票已创建，可直接重试主贴发送。主贴发送失败（502）。"_s);
            QTest::addRow("%sanything else", mode)
                << FailureKind::other << edit
                << (edit ? u"主贴保存失败，请稍后再试。"_s : u"主贴发布失败，请稍后再试。"_s)
                << QString();
        }
    }

    void failureMapping()
    {
        QFETCH(FailureKind, kind);
        QFETCH(bool, edit);
        QFETCH(QString, message);
        QFETCH(QString, status);

        const auto vm = model(edit ? std::optional(u"93000001"_s) : std::nullopt);
        if (kind == FailureKind::voteCreate) {
            // The stand-by poll service of the page.
            auto noop = std::make_shared<NoopVoteCreateService>();
            // model() always wires in the scripted poll creator, so this case puts its services
            // together itself. Keep the list in step with model() when a service is added.
            ThreadComposeServices services;
            services.imageUploadService = std::make_shared<NoopComposerImageUploadService>();
            services.threadPublishService = m_publisher;
            services.videoUploadService = std::make_shared<HeldVideoUploadService>();
            services.voteCreateService = noop;
            services.imagePicker = std::make_shared<HeldImagePicker>();
            services.cropFolder = m_crops.path();
            const auto withNoop = ThreadComposeViewModel::create(
                std::move(services), edit ? std::optional(u"93000001"_s) : std::nullopt);
            withNoop->updateTitle(u"标题标题"_s);
            write(*withNoop, kBody);
            withNoop->upsertVoteEmbed(poll(u"投票"_s));
            checkFailure(*withNoop, message, status);
            // The poll is created before the thread is sent, so a failed creation must never reach
            // the publisher.
            QCOMPARE(m_publisher->drafts.size(), 0);
            return;
        }
        m_publisher->answer = [kind]() -> ComposerSubmissionReceipt {
            switch (kind) {
            case FailureKind::imageUpload:
                throw ComposerImageUploadException(u"图片上传失败（500）。"_s);
            case FailureKind::video:
                throw ThreadVideoUploadException(u"视频附件仍在上传，请稍候再发。"_s);
            case FailureKind::publish:
            case FailureKind::publishAfterVote:
                throw ThreadPublishException(u"主贴发送失败（502）。"_s);
            // Stands for any exception the view model has no sentence for. Its text "connection
            // refused" must not reach the user; the expected message is the general one for the
            // mode.
            default:
                throw std::runtime_error("connection refused");
            }
        };
        vm->updateTitle(u"标题标题"_s);
        write(*vm, kBody);
        // With the poll in the document the scripted creator answers 41 first, and only then does
        // the publisher fail.
        if (kind == FailureKind::publishAfterVote) {
            vm->upsertVoteEmbed(poll(u"投票"_s));
        }
        checkFailure(*vm, message, status);
        // One draft shows that the failure came from the publisher and that the view model did not
        // retry by itself.
        QCOMPARE(m_publisher->drafts.size(), 1);
    }

    // A created poll outlives a failed send and is reused while its configuration stays; an
    // edit of the poll drops it, an edit of the body does not.
    void createdPollFollowsItsConfiguration()
    {
        const auto vm = model();
        vm->updateTitle(u"标题标题"_s);
        write(*vm, kBody);
        vm->upsertVoteEmbed(poll(u"投票"_s));
        m_publisher->answer = []() -> ComposerSubmissionReceipt {
            throw ThreadPublishException(u"主贴发送失败。"_s);
        };
        // The poll is created during this send and the publisher fails after it, so id 41 must
        // remain for the next attempt.
        QVERIFY_THROWS_EXCEPTION(ThreadPublishException,
                                 runTask(vm->publishCurrentDraft(ThreadPublishOptions())));
        QCOMPARE(vm->createdVoteId(), std::optional<qint64>(41));
        QVERIFY(vm->statusMessage().value_or(QString()).startsWith(u"投票已创建"_s));

        m_publisher->answer = [] { return ComposerSubmissionReceipt{u"主贴已发送"_s}; };
        runTask(vm->publishCurrentDraft(ThreadPublishOptions()));
        // Still one call after two sends: the second took the kept id 41 instead of creating
        // another poll.
        QCOMPARE(m_votes->calls, 1);
        QCOMPARE(m_publisher->drafts.last().voteId, std::optional(41));

        ComposerDocumentController& document = vm->richTextController();
        // Typing in the body changes the document but not the poll, so the id must survive it.
        document.setSelection(ComposerSelection::collapsed(0));
        document.insertText(u"多"_s);
        QCOMPARE(vm->createdVoteId(), std::optional<qint64>(41));
        // Same title, but the first option goes from 甲 to 丙. That is enough to make the created
        // poll differ from the one in the draft.
        vm->upsertVoteEmbed(poll(u"投票"_s, u"丙"_s));
        QCOMPARE(vm->createdVoteId(), std::nullopt);
    }

    // "投票已创建，可直接重试主贴发送。" goes once the poll it speaks of changed or went.
    void pollStatusGoesWithThePoll_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("poll edited") << false;
        QTest::newRow("poll removed") << true;
    }
    void pollStatusGoesWithThePoll()
    {
        QFETCH(bool, removed);
        const auto vm = model();
        vm->updateTitle(u"标题标题"_s);
        write(*vm, kBody);
        vm->upsertVoteEmbed(poll(u"投票"_s));
        m_publisher->answer = []() -> ComposerSubmissionReceipt {
            throw ThreadPublishException(u"主贴发送失败。"_s);
        };
        QVERIFY_THROWS_EXCEPTION(ThreadPublishException,
                                 runTask(vm->publishCurrentDraft(ThreadPublishOptions())));
        QCOMPARE(vm->statusMessage(),
                 std::optional(u"投票已创建，可直接重试主贴发送。主贴发送失败。"_s));
        if (removed) {
            vm->removeVoteEmbed();
        } else {
            vm->upsertVoteEmbed(poll(u"投票"_s, u"丙"_s));
        }
        QCOMPARE(vm->createdVoteId(), std::nullopt);
        QCOMPARE(vm->statusMessage(), std::nullopt);
    }

    // A sent thread: the title with its spoiler mark, the options, and the sent content kept by
    // the composer.
    void successfulSendKeepsTheSentContent()
    {
        const auto vm = model();
        // The leading spaces are there to be trimmed: "  新的主贴" with the spoiler flag is sent as
        // "[剧透]新的主贴".
        vm->updateTitle(u"  新的主贴"_s);
        vm->updateSpoiler(true);
        write(*vm, kBody);
        const ThreadPublishOptions theater{ThreadPublishDestination::theater,
                                           ThreadPublishVisibility::selfOnly};
        const ComposerSubmissionReceipt receipt = runTask(vm->publishCurrentDraft(theater));
        QCOMPARE(receipt.message, u"主贴已发送"_s);
        QCOMPARE(m_publisher->drafts.size(), 1);
        const RichTextThreadDraft& sent = m_publisher->drafts.front();
        QCOMPARE(sent.title, u"[剧透]新的主贴"_s);
        QCOMPARE(sent.editThreadId, std::nullopt);
        QVERIFY(sent.bodyHtml && sent.bodyHtml->contains(u"正文"_s));
        QCOMPARE(m_publisher->options.front(), theater);
        QCOMPARE(vm->publishOptions(), theater);
        // Compares the composer with the sent draft after success, so a composer that emptied
        // itself on sending would fail here.
        QCOMPARE(vm->composer().content().bodyHtml, sent.bodyHtml);
        QVERIFY(!vm->isPublishing());
        QCOMPARE(vm->statusMessage(), std::nullopt);
    }

    void refusedSendKeepsOnlyTheOptions()
    {
        // Neither title nor body is set, so the send is refused before the publisher is called.
        // The options must be taken over before that check, or the user's choice would be lost
        // with the refusal.
        const auto vm = model();
        const ThreadPublishOptions theater{ThreadPublishDestination::theater,
                                           ThreadPublishVisibility::publicVisible};
        QVERIFY_THROWS_EXCEPTION(ThreadPublishException, runTask(vm->publishCurrentDraft(theater)));
        QCOMPARE(vm->publishOptions(), theater);
        QVERIFY(m_publisher->drafts.isEmpty());
        QVERIFY(!vm->isPublishing());
    }

    // "[剧透]", a space and a plain title: the flag on, the plain title kept; the thread's tid,
    // options and body come with it.
    void restoresAnEditedThread()
    {
        keepThread(u"93000007"_s, u"[剧透] 旧的标题"_s);
        // The spaces around the tid are deliberate; the restored and the sent id are both expected
        // without them.
        const auto vm = model(u" 93000007 "_s, true);
        QVERIFY(vm->isEditMode());
        QCOMPARE(vm->pageTitle(), u"编辑主贴"_s);
        QCOMPARE(vm->publishButtonLabel(), u"保存修改"_s);
        auto restore = vm->initialize();
        // Checked before any event loop runs: the restoring state and its message must be set by
        // the call to initialize() itself, not once the answer arrives.
        QVERIFY(vm->isRestoring());
        QCOMPARE(vm->statusMessage(), std::optional(u"正在恢复原帖内容。"_s));
        runTask(std::move(restore));
        QVERIFY(!vm->isRestoring());
        QVERIFY(vm->isSpoiler());
        QCOMPARE(vm->title(), u"旧的标题"_s);
        // The mark is rebuilt from the flag and not copied from the old title: "[剧透] 旧的标题" comes
        // in with a space and goes out as "[剧透]旧的标题".
        QCOMPARE(vm->submitTitle(), u"[剧透]旧的标题"_s);
        QCOMPARE(vm->restoredTid(), std::optional(u"93000007"_s));
        QCOMPARE(vm->publishOptions(), (ThreadPublishOptions{ThreadPublishDestination::theater,
                                                             ThreadPublishVisibility::selfOnly}));
        QCOMPARE(vm->statusMessage(), std::nullopt);
        QCOMPARE(vm->restoreError(), std::nullopt);
        QVERIFY(vm->composer().content().deltaJson.toJsonString().contains(u"原来的正文"_s));
        QVERIFY(vm->canPublish());

        // Saves without touching anything, which shows that the restored state alone carries the
        // thread and topic ids into the draft.
        runTask(vm->publishCurrentDraft(vm->publishOptions()));
        QCOMPARE(m_publisher->drafts.front().editThreadId, std::optional(u"93000007"_s));
        QCOMPARE(m_publisher->drafts.front().topicId, std::optional(788));
    }

    // A restored poll keeps the forum's id: saving the edit does not create it again, until
    // the poll itself is edited.
    void restoredPollKeepsItsId()
    {
        // The JSON library turns a braced list into an object when each element is a pair starting
        // with a string, and into an array otherwise. So `attrs` becomes an object and `choices` a
        // list of two strings.
        const Json vote = {
            {"type", "vote"},
            {"attrs", {{"voteId", 77}, {"title", "旧的投票"}, {"choices", {"甲", "乙"}}}}};
        keepThread(u"93000003"_s, u"带投票的帖子"_s, u"<p>原来的正文</p>"_s, Json::array({vote}));
        const auto vm = model(u"93000003"_s, true);
        runTask(vm->initialize());
        QCOMPARE(vm->restoreError(), std::nullopt);
        QVERIFY(vm->voteEmbedData());
        QCOMPARE(vm->voteEmbedData()->title, u"旧的投票"_s);
        QCOMPARE(vm->createdVoteId(), std::optional<qint64>(77));

        runTask(vm->publishCurrentDraft(vm->publishOptions()));
        // No creation, and the draft carries the forum's 77. After the title is changed below, the
        // id is dropped, one poll is created and the next draft carries 41.
        QCOMPARE(m_votes->calls, 0);
        QCOMPARE(m_publisher->drafts.front().voteId, std::optional(77));

        PelorandVoteEmbedData changed = *vm->voteEmbedData();
        changed.title = u"新的投票"_s;
        vm->upsertVoteEmbed(changed);
        QCOMPARE(vm->createdVoteId(), std::nullopt);
        runTask(vm->publishCurrentDraft(vm->publishOptions()));
        QCOMPARE(m_votes->calls, 1);
        QCOMPARE(m_publisher->drafts.last().voteId, std::optional(41));
    }

    void restoreFailures_data()
    {
        QTest::addColumn<QString>("tid");
        QTest::addColumn<bool>("withEditPage");
        // When set, this answers the next edit page request in place of the kept thread. When
        // empty, the failure has to come from the tid, the body or the missing service.
        QTest::addColumn<std::optional<FakeHttpResponse>>("answer");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        const QString plain = u"<p>原来的正文</p>"_s;
        QTest::newRow("the page's own sentence")
            << u"93000001"_s << true << std::optional(FakeHttpResponse::html("busy", 503)) << plain
            << u"编辑页加载失败（503）。"_s;
        // The node's data holds `choices` as the string "a" instead of a list. The page itself
        // loads, so the error is the general restore message and not one about loading.
        QTest::newRow("a body that fails the restore in another way")
            << u"93000001"_s << true << std::optional<FakeHttpResponse>()
            << u"<div data-vizu-node=\"vote\" "
               u"data-vizu-data=\"{&quot;choices&quot;:&quot;a&quot;}\">"
               u"</div>"_s
            << u"原帖恢复失败，请稍后重试。"_s;
        // The tid would end up in a request path, so anything but digits is refused, with the same
        // sentence as a missing tid.
        QTest::newRow("a tid handed in by code that is not digits")
            << u"93/../1"_s << true << std::optional<FakeHttpResponse>() << plain
            << u"当前主贴缺少 tid，暂时无法编辑。"_s;
        QTest::newRow("no edit page service")
            << u"93000001"_s << false << std::optional<FakeHttpResponse>() << plain
            << u"编辑页服务未配置，暂时无法恢复原帖内容。"_s;
    }

    void restoreFailures()
    {
        QFETCH(QString, tid);
        QFETCH(bool, withEditPage);
        QFETCH(std::optional<FakeHttpResponse>, answer);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        // Always kept under 93000001, whatever tid the row asks for.
        keepThread(u"93000001"_s, u"旧的标题"_s, body);
        if (answer) {
            m_state->failNext(FakeComposerState::editPage, *answer);
        }
        const auto vm = model(tid, withEditPage);
        runTask(vm->initialize());
        QVERIFY(!vm->isRestoring());
        QCOMPARE(vm->restoreError(), std::optional(expected));
        QCOMPARE(vm->statusMessage(), std::optional(expected));
        // A failed restore must leave the draft empty, so that no half-restored body can be saved
        // over the thread.
        QVERIFY(!vm->richTextDraft().hasPublishableContent());

        // Only the queued answer goes away by itself: it serves one request, and the retry then
        // gets the kept thread. The other rows have a cause that would still be there.
        if (answer) {
            // The retry runs the restore again from the start.
            runTask(vm->reloadInitialEditDraft());
            QCOMPARE(vm->restoreError(), std::nullopt);
            QCOMPARE(vm->title(), u"旧的标题"_s);
        }
    }

    void twoInitializeCallsShareOneRequest()
    {
        keepThread(u"93000001"_s, u"旧的标题"_s);
        auto gate = std::make_shared<FakeAnswerGate>();
        // failNext is used here to queue a good page, not an error, because a queued answer can be
        // held at the gate. That keeps the first load open while the second call is made.
        m_state->failNext(
            FakeComposerState::editPage,
            FakeHttpResponse::html(m_state->editPageHtml(u"93000001"_s)).holdUntil(gate));
        const auto vm = model(u"93000001"_s, true);
        auto first = vm->initialize();
        auto second = vm->initialize();
        // Runs the event loop until the request has arrived. Releasing the gate only after this
        // makes sure that both calls were made while the load was still open.
        QTRY_COMPARE(editPageRequests(), 1);
        gate->release();
        runTask(std::move(first));
        runTask(std::move(second));
        QCOMPARE(editPageRequests(), 1);
        QCOMPARE(vm->title(), u"旧的标题"_s);
        // Once it has ended, a new initialisation loads again.
        runTask(vm->initialize());
        // This load gets the ordinary answer, since the gated one was used up by the first
        // request.
        QCOMPARE(editPageRequests(), 2);
    }

    // The page closed while the thread loads: the late answer changes nothing.
    void restoreEndingAfterDisposeIsDropped()
    {
        keepThread(u"93000001"_s, u"旧的标题"_s);
        auto gate = std::make_shared<FakeAnswerGate>();
        m_state->failNext(
            FakeComposerState::editPage,
            FakeHttpResponse::html(m_state->editPageHtml(u"93000001"_s)).holdUntil(gate));
        auto vm = model(u"93000001"_s, true);
        auto restore = vm->initialize();
        // The request must be on its way before dispose(), otherwise the test would cover a
        // restore that never started.
        QTRY_COMPARE(editPageRequests(), 1);
        vm->dispose();
        gate->release();
        // The task still has to end, and without throwing, after the view model was disposed.
        runTask(std::move(restore));
        QCOMPARE(vm->title(), QString());
        QVERIFY(!vm->composer().content().hasPublishableContent());

        // Gone altogether: the answer has nobody to reach.
        auto secondGate = std::make_shared<FakeAnswerGate>();
        m_state->failNext(
            FakeComposerState::editPage,
            FakeHttpResponse::html(m_state->editPageHtml(u"93000001"_s)).holdUntil(secondGate));
        auto other = model(u"93000001"_s, true);
        auto otherRestore = other->initialize();
        // Two, because the request of the first view model is still in the log.
        QTRY_COMPARE(editPageRequests(), 2);
        other->dispose();
        other.reset();
        secondGate->release();
        runTask(std::move(otherRestore));
    }

    // The draft read as the page closes holds the last key typed, settled or not.
    void draftAtCloseHoldsTheLastKey()
    {
        auto vm = model();
        write(*vm, u"[{\"insert\":\"正文\\n\"}]"_s);
        ComposerDocumentController& document = vm->richTextController();
        // Puts the caret after 正文 and before the newline, so the new character continues the line:
        // 正文 becomes 正文完.
        document.setSelection(ComposerSelection::collapsed(2));
        document.insertText(u"完"_s);
        vm->dispose();
        // Read only after dispose(), which must not lose the insert made just before it. The
        // expected JSON goes through QuillDelta as well, so both sides are written in the same
        // form.
        QCOMPARE(vm->richTextDraft().deltaJson.toJsonString(),
                 QuillDelta::fromJsonString(u"[{\"insert\":\"正文完\\n\"}]"_s).toJsonString());
    }

    // Leaving the page does not stop a send: the send keeps the view model and its composer
    // until it ends, and lets them go then.
    void sendOutlivesThePage()
    {
        auto vm = model();
        vm->updateTitle(u"标题标题"_s);
        write(*vm, kBody);
        m_publisher->hold = true;
        auto send = vm->publishCurrentDraft(ThreadPublishOptions());
        // Waits until the publisher holds the call. From here on the send cannot end before the
        // test answers it.
        QTRY_VERIFY(m_publisher->held);
        // Created after the send has begun, so it sees only the notifications sent once the page
        // is being left. The final check expects none, not even for the end of the send.
        QSignalSpy changes(vm.get(), &ChangeNotifier::changed);
        const std::weak_ptr<ThreadComposeViewModel> weak = vm;
        vm->dispose();
        // The composer stays with the send: what its uploads answer is still recorded.
        QVERIFY(!vm->composer().isDisposed());
        // Drops the test's only strong reference. If the weak pointer is still valid afterwards,
        // it is the running send that holds the view model.
        vm.reset();
        QVERIFY(!weak.expired());
        m_publisher->held->answer(ComposerSubmissionReceipt{u"主贴已发送"_s});
        QCOMPARE(runTask(std::move(send)).message, u"主贴已发送"_s);
        // The finished send must have let go of its reference, otherwise the view model would stay
        // alive after each send that outlived its page.
        QVERIFY(weak.expired());
        QCOMPARE(changes.size(), 0);
    }

private:
    // Sends once and checks the failure as the page sees it. Whatever the publisher or an upload
    // threw must arrive as a ThreadPublishException with the expected message; another type
    // escapes the catch and fails the test. Afterwards the sending state must be over and the
    // options kept. By default a failed check returns only from this helper, so the caller's
    // following lines still run.
    void checkFailure(ThreadComposeViewModel& vm, const QString& message, const QString& status)
    {
        // Theater, so that options which were never taken over would differ from what is compared
        // below.
        const ThreadPublishOptions theater{ThreadPublishDestination::theater,
                                           ThreadPublishVisibility::publicVisible};
        try {
            runTask(vm.publishCurrentDraft(theater));
            QFAIL("the send should fail");
        } catch (const ThreadPublishException& error) {
            QCOMPARE(error.message(), message);
        }
        QVERIFY(!vm.isPublishing());
        QCOMPARE(vm.publishOptions(), theater);
        QCOMPARE(vm.statusMessage(), status.isNull() ? std::nullopt : std::optional(status));
    }
};

// Supplies main(). The moc output is included after it because the Q_OBJECT class is defined in
// this .cpp and not in a header.
QTEST_MAIN(TestThreadComposeViewModel)
#include "test_thread_compose_view_model.moc"
