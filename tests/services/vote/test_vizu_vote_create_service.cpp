/*
 * Checks how VizuVoteCreateService validates a poll draft, uploads the pictures that lack an
 * address, posts the poll and reads the answer. A fake forum records the requests and an upload
 * double records which attachments it was asked for, so a test can show what was sent and also
 * that nothing was. Failures are compared as text through outcomeOf(), which joins the message and
 * its flags. A first attempt that fails without being the user's fault is repeated once on the
 * 8.0.0 path. init() rebuilds routes, upload record and service before each test row.
 */
#include "services/composer/composer_image_upload_service.h"
#include "services/vote/vizu_vote_create_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_route_checks.h"
#include "support/fake_vote_routes.h"
#include "support/hostile_json.h"
#include "support/scripted_answer.h"
#include "support/task_runner.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kApiHost = u"api.vizu.test"_s;
// The two paths differ in the version segment alone, so counting requests per path tells a first
// attempt from a retry.
const QString kCreatePath = u"/1/8.0.68/bbsintapi/vote/v1/createVote"_s;
const QString kFallbackPath = u"/1/8.0.0/bbsintapi/vote/v1/createVote"_s;

// Uploads answer at once with an address named after the attachment; the ones asked for are
// kept in order. A label "fail" fails with the upload's sentence.
class InstantImageUpload final : public ComposerImageUploadService {
public:
    QStringList asked;

    // The attachment is taken by value, so the coroutine owns its copy and the caller's draft
    // stays as it was; the address is found in the returned attachment alone. Because this is a
    // coroutine, the throw below is kept in the task and surfaces where the task is awaited.
    QCoro::Task<ComposerAttachment> uploadImage(ComposerAttachment attachment) override
    {
        // Recorded before the failure check, so a failed upload is listed in asked as well.
        asked.append(attachment.id);
        if (attachment.label == u"fail"_s) {
            throw ComposerImageUploadException(u"图片上传失败（500）。"_s);
        }
        attachment.remoteUrl = u"https://img.vizu.test/up/"_s + attachment.id + u".png"_s;
        co_return attachment;
    }
};

// Without remoteUrl the picture still has to be uploaded. The upload double never opens localPath,
// so no such file needs to exist.
ComposerAttachment picture(const QString& id, const std::optional<QString>& remoteUrl = {},
                           const QString& label = u"p.png"_s)
{
    ComposerAttachment attachment;
    attachment.id = id;
    attachment.label = label;
    attachment.localPath = u"/tmp/vote-crop/vote-crop-"_s + id + u".png"_s;
    attachment.remoteUrl = remoteUrl;
    return attachment;
}

// Title and options are padded with blanks on purpose of the tests that compare the trimmed
// request. With the defaults, 3 options and a limit of 1, the draft is valid, since the limit may
// run from 1 to one less than the number of options.
ThreadVoteDraft textDraft(int options = 3, int limit = 1)
{
    ThreadVoteDraft draft;
    draft.title = u" 午饭吃什么 "_s;
    draft.userOptionLimit = limit;
    for (int i = 0; i < options; ++i) {
        draft.options.append({u" 选项%1 "_s.arg(i + 1), std::nullopt});
    }
    return draft;
}

// Both pictures start without an address, so both would be uploaded. The limit is left at its
// default, which the request shows as 1.
ThreadVoteDraft pictureDraft()
{
    ThreadVoteDraft draft;
    draft.type = ThreadVoteType::dualImage;
    draft.title = u"猫还是狗"_s;
    draft.options = {{u"猫"_s, picture(u"a"_s)}, {u"狗"_s, picture(u"b"_s)}};
    return draft;
}

// "id <n>" or the failure: its message and its flags as "input"/"retry".
QString outcomeOf(QCoro::Task<VoteCreationResult> task)
{
    // Other exception types pass through and fail the test, so a failed upload has to arrive as a
    // VoteCreateException to be compared here.
    try {
        return u"id "_s + QString::number(runTask(std::move(task)).voteId);
    } catch (const VoteCreateException& error) {
        QString flags;
        flags += error.isUserInputError() ? u" input"_s : QString();
        flags += error.isRetryable() ? u" retry"_s : QString();
        return error.message() + flags;
    }
}

} // namespace

class TestVizuVoteCreateService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::shared_ptr<FakeVoteState> m_state;
    // Declared before m_service, which uses it by reference, so the service is destroyed first.
    InstantImageUpload m_upload;
    std::unique_ptr<VizuVoteCreateService> m_service;

    int createRequests(const QString& path) const
    {
        return int(m_forum.server().findRequests(kApiHost, path).size());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    // Runs before each data row too, so request counts start from zero and no queued answer or
    // poll is carried over from the row before.
    void init()
    {
        m_forum.reset();
        m_state = registerFakeVoteRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        m_upload.asked.clear();
        m_service = std::make_unique<VizuVoteCreateService>(m_forum.client(), m_upload);
    }

    void validation_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank title") << u"title"_s << u"请填写投票标题。"_s;
        // The default limit of 1 would also be out of range for a single option, so this row shows
        // that the number of options is checked first.
        QTest::newRow("one option") << u"one option"_s << u"投票至少需要 2 个选项。"_s;
        QTest::newRow("blank second option, title fine")
            << u"blank 2"_s << u"请填写选项 2 的描述。"_s;
        // Both faults are present and the option's message wins, which fixes the order of the
        // checks.
        QTest::newRow("blank option before a bad deadline")
            << u"blank 2, deadline 8"_s << u"请填写选项 2 的描述。"_s;
        QTest::newRow("deadline 0") << u"deadline 0"_s << u"投票截止天数必须在 1 到 7 天之间。"_s;
        QTest::newRow("deadline 8") << u"deadline 8"_s << u"投票截止天数必须在 1 到 7 天之间。"_s;
        // The upper bound is one less than the number of options: 3 options allow 1 to 2, and the
        // next row's 2 options allow 1 to 1.
        QTest::newRow("limit 3 of three") << u"limit 3"_s << u"最多可选数量必须在 1 到 2 之间。"_s;
        QTest::newRow("limit 2 of two")
            << u"two, limit 2"_s << u"最多可选数量必须在 1 到 1 之间。"_s;
        QTest::newRow("limit 0") << u"limit 0"_s << u"最多可选数量必须在 1 到 2 之间。"_s;
        // Three options would allow a limit of 2 in a text poll. A picture poll is held to 1, and
        // its limit is reported before its wrong number of options.
        QTest::newRow("picture poll limit 2 before its options")
            << u"pictures, three, limit 2"_s << u"最多可选数量必须在 1 到 1 之间。"_s;
        QTest::newRow("picture poll of three")
            << u"pictures, three"_s << u"双图投票必须包含 2 个选项。"_s;
        QTest::newRow("picture missing")
            << u"pictures, no picture 2"_s << u"请为选项 2 选择图片。"_s;
        QTest::newRow("attachment not a picture")
            << u"pictures, video 1"_s << u"选项 1 的附件不是图片。"_s;
    }
    // Applies each change whose keyword occurs in the row's text, so one row can combine several,
    // such as "two, limit 2". A new keyword must not occur inside another one, or both changes
    // would be made.
    void validation()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        const bool pictures = change.contains(u"pictures"_s);
        ThreadVoteDraft draft = pictures ? pictureDraft() : textDraft();
        if (change.contains(u"title"_s)) {
            draft.title = u"  "_s;
        }
        if (change.contains(u"one option"_s)) {
            draft.options = draft.options.mid(0, 1);
        }
        if (change.contains(u"two"_s)) {
            draft.options = draft.options.mid(0, 2);
        }
        if (change.contains(u"three"_s)) {
            draft.options.append({u"鸟"_s, picture(u"c"_s)});
        }
        if (change.contains(u"blank 2"_s)) {
            draft.options[1].content = u" \t"_s;
        }
        if (change.contains(u"deadline 0"_s)) {
            draft.deadlineDays = 0;
        }
        if (change.contains(u"deadline 8"_s)) {
            draft.deadlineDays = 8;
        }
        // Tries the limits 0 to 3; a row with a higher number would leave the draft's limit
        // unchanged without any notice.
        for (int limit = 0; limit <= 3; ++limit) {
            if (change.contains(u"limit "_s + QString::number(limit))) {
                draft.userOptionLimit = limit;
            }
        }
        if (change.contains(u"no picture 2"_s)) {
            draft.options[1].imageAttachment.reset();
        }
        if (change.contains(u"video 1"_s)) {
            draft.options[0].imageAttachment->type = ComposerAttachmentType::video;
        }
        // Validation failures are input errors and not retryable, so " input" is the sole flag.
        // They must come before any upload or request.
        QCOMPARE(outcomeOf(m_service->createVote(draft)), message + u" input"_s);
        QCOMPARE(m_forum.server().requests().size(), 0);
        QVERIFY(m_upload.asked.isEmpty());
    }

    void aTextPollIsSentWithItsKeysInOrder()
    {
        ThreadVoteDraft draft = textDraft(3, 2);
        const VoteCreationResult created = runTask(m_service->createVote(draft));
        // The fake advances its counter once a poll is created, so the id just handed out is one
        // below it.
        QCOMPARE(created.voteId, m_state->nextCreatedPollId - 1);
        // The returned draft equals the one passed in, blanks included; trimming shows in the
        // request body alone.
        QCOMPARE(created.draft, draft);
        const auto request = m_forum.server().lastRequest(kApiHost, kCreatePath);
        QVERIFY(request);
        QCOMPARE(request->header("accept"), QByteArray("application/json, text/plain, */*"));
        QCOMPARE(request->header("content-type"), QByteArray("application/json;charset=UTF-8"));
        // The body is compared as text, so key order matters. No deadline is set here, and the
        // deadLine key is left out rather than sent as null.
        QCOMPARE(
            request->body,
            QByteArray("{\"optionList\":[\"选项1\",\"选项2\",\"选项3\"],\"title\":\"午饭吃什么\","
                       "\"userOptionLimit\":2,\"votingType\":0}"));
        // The poll now exists on the forum, with its options.
        const FakeVoteState::Poll poll = m_state->polls.value(created.voteId);
        QCOMPARE(poll.title, u"午饭吃什么"_s);
        QCOMPARE(poll.options.size(), 3);
        QCOMPARE(poll.userOptionLimit, 2);

        draft.deadlineDays = 3;
        runTask(m_service->createVote(draft));
        // The closing brace in the pattern proves that deadLine comes last, directly after
        // votingType.
        QVERIFY(m_forum.server()
                    .lastRequest(kApiHost, kCreatePath)
                    ->body.contains("\"votingType\":0,\"deadLine\":3}"));
    }

    void aPicturePollUploadsItsPicturesOneByOne()
    {
        ThreadVoteDraft draft = pictureDraft();
        // This address is already present, so only picture b may be uploaded. The blanks around it
        // must be gone in the request but remain in the returned draft.
        draft.options[0].imageAttachment->remoteUrl = u" https://img.vizu.test/kept.png "_s;
        const VoteCreationResult created = runTask(m_service->createVote(draft));
        QCOMPARE(m_upload.asked, QStringList{u"b"_s});
        // Applies to both options, including the one that was never uploaded. The upload double
        // does not touch these two fields.
        for (const ThreadVoteOptionDraft& option : created.draft.options) {
            QCOMPARE(option.imageAttachment->uploadState, ComposerUploadState::uploaded);
            QCOMPARE(option.imageAttachment->progress, 1.0);
        }
        QCOMPARE(created.draft.options.at(0).imageAttachment->remoteUrl,
                 std::optional(u" https://img.vizu.test/kept.png "_s));
        QCOMPARE(m_forum.server().lastRequest(kApiHost, kCreatePath)->body,
                 QByteArray(
                     "{\"optionList\":[\"猫\",\"狗\"],\"title\":\"猫还是狗\",\"userOptionLimit\":1,"
                     "\"votingType\":1,\"optionVoteList\":[{\"content\":\"猫\",\"attachment\":"
                     "\"https://img.vizu.test/kept.png\"},{\"content\":\"狗\",\"attachment\":"
                     "\"https://img.vizu.test/up/b.png\"}]}"));
        QCOMPARE(m_state->polls.value(created.voteId).votingType, 1);

        // Pictures that already have addresses are not uploaded again.
        m_upload.asked.clear();
        // The returned draft carries the addresses, so sending it again costs no second upload.
        runTask(m_service->createVote(created.draft));
        QVERIFY(m_upload.asked.isEmpty());

        // A failed upload is the upload's sentence, neither input nor retried, and nothing is
        // sent.
        m_forum.server().clearRequests();
        ThreadVoteDraft failing = pictureDraft();
        failing.options[0].imageAttachment->label = u"fail"_s;
        QCOMPARE(outcomeOf(m_service->createVote(failing)), u"图片上传失败（500）。"_s);
        // Uploads stop at the first failure: a fails, so b is never asked for.
        QCOMPARE(m_upload.asked, QStringList{u"a"_s});
        QCOMPARE(createRequests(QString()), 0);
    }

    void answersAndRetries_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("firstKind");
        QTest::addColumn<QByteArray>("firstBody");
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<QString>("secondKind");
        QTest::addColumn<QByteArray>("secondBody");
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("fallbackRequests");

        // The message is trimmed and passed on. Since it marks a mistake of the user, repeating
        // the request is pointless and no fallback request is expected.
        QTest::newRow("a user-input marker, no retry")
            << QString() << u"json"_s << QByteArray("{\"code\":500,\"msg\":\" 标题重复 \"}") << 200
            << QString() << QByteArray() << 0 << u"标题重复 input"_s << 0;
        // The vote id may come as text: "77" is read as 77.
        QTest::newRow("no marker, retried and created")
            << QString() << u"json"_s << QByteArray("{\"code\":500,\"msg\":\"系统繁忙\"}") << 200
            << u"json"_s << QByteArray("{\"code\":200,\"data\":\"77\",\"msg\":\"success\"}") << 200
            << u"id 77"_s << 1;
        // A missing msg and a blank one both lead to the general sentence, and a code given as
        // text, "500", is still a failure.
        QTest::newRow("no msg, retried, fails again")
            << QString() << u"json"_s << QByteArray("{\"code\":500}") << 200 << u"json"_s
            << QByteArray("{\"code\":\"500\",\"msg\":\"  \"}") << 200 << u"投票发送失败。 retry"_s
            << 1;
        QTest::newRow("502 twice")
            << QString() << u"text"_s << QByteArray("<html>bad gateway</html>") << 502 << u"text"_s
            << QByteArray("<html>bad gateway</html>") << 502 << u"投票发送失败（502）。 retry"_s
            << 1;
        // An id of 0 is not valid even with code 200, so the request is repeated. When the second
        // attempt fails as well, its error is the one reported, here an input error without the
        // retry flag.
        QTest::newRow("data 0, then the second answer's marker")
            << QString() << u"json"_s << QByteArray("{\"code\":200,\"data\":0}") << 200 << u"json"_s
            << QByteArray("{\"code\":400,\"msg\":\"截止时间不正确\"}") << 200
            << u"截止时间不正确 input"_s << 1;
        QTest::newRow("data missing, negative, not a number")
            << QString() << u"json"_s << QByteArray("{\"code\":200,\"data\":-4}") << 200
            << u"json"_s << QByteArray("{\"code\":200,\"data\":\"abc\"}") << 200
            << u"投票发送失败，服务端未返回有效 voteId。 retry"_s << 1;
        // Neither body can be used: the first is not JSON, the second is valid JSON but an array
        // instead of an object. Both fall under the same format message despite status 200.
        QTest::newRow("HTML body")
            << QString() << u"text"_s << QByteArray("<html>login</html>") << 200 << u"json"_s
            << QByteArray("[1]") << 200 << u"投票发送失败，服务端返回格式不正确。 retry"_s << 1;
        // The first body also holds code 200 and data 5. The expected id 6 shows that it was
        // refused for its nesting and that the second answer was used.
        QTest::newRow("deeply nested body")
            << QString() << u"json"_s << objectWithDeepMember("\"code\":200,\"data\":5") << 200
            << u"json"_s << QByteArray("{\"code\":200,\"data\":6}") << 200 << u"id 6"_s << 1;
        // The first request already goes to the fallback path, so the count of 1 is that request
        // itself. The error stays flagged as retryable although no second attempt is made.
        QTest::newRow("override 8.0.0 already set: no retry")
            << u"8.0.0"_s << u"json"_s << QByteArray("{\"code\":500,\"msg\":\"系统繁忙\"}") << 200
            << QString() << QByteArray() << 0 << u"系统繁忙 retry"_s << 1;
        // A connection that closes without an answer is retried like a failed one.
        QTest::newRow("nothing sent, then created")
            << QString() << u"close"_s << QByteArray() << 200 << u"json"_s
            << QByteArray("{\"code\":200,\"data\":9}") << 200 << u"id 9"_s << 1;
    }
    void answersAndRetries()
    {
        QFETCH(QString, override);
        QFETCH(QString, firstKind);
        QFETCH(QByteArray, firstBody);
        QFETCH(int, firstStatus);
        QFETCH(QString, secondKind);
        QFETCH(QByteArray, secondBody);
        QFETCH(int, secondStatus);
        QFETCH(QString, outcome);
        QFETCH(int, fallbackRequests);
        if (!override.isEmpty()) {
            // Has to be set before the call, since it decides the path of the first request.
            // Nothing in this test clears it, so the next row depends on the reset in init().
            m_forum.client().apiConfig().setApiVersionOverride(override);
        }
        const QString firstPath = override.isEmpty() ? kCreatePath : kFallbackPath;
        queueScriptedAnswer(m_forum.server(), "POST", kApiHost, firstPath, firstKind, firstBody,
                            firstStatus);
        // An empty kind means that no second answer is planned; an unexpected retry would then
        // show in the count of fallback requests.
        if (!secondKind.isEmpty()) {
            queueScriptedAnswer(m_forum.server(), "POST", kApiHost, kFallbackPath, secondKind,
                                secondBody, secondStatus);
        }
        QCOMPARE(outcomeOf(m_service->createVote(textDraft())), outcome);
        QCOMPARE(createRequests(kFallbackPath), fallbackRequests);
        if (override.isEmpty()) {
            // Asks for at least one request rather than exactly one, so a repeat on the same path
            // would not fail the row.
            QVERIFY(createRequests(kCreatePath) >= 1);
        }
    }
};

QTEST_MAIN(TestVizuVoteCreateService)
#include "test_vizu_vote_create_service.moc"
