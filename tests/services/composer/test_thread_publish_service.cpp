/*
 * Qt tests of sending threads and replies to a fake forum server, and of reading its answers. Some
 * run whole submissions through a signed-in session and look at the requests the server recorded;
 * others pass hand-made responses straight to the services' static readers, without any network.
 * The server starts once, while init() builds a new session and composer state for each run, so
 * thread ids begin again at the same number. outcome() boils a submission down to one text, from
 * its receipt or its failure, which the sending tests compare.
 */
#include "network/http_response.h"
#include "services/composer/thread_publish_service.h"
#include "support/fake_composer_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_session_routes.h"
#include "support/hostile_json.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"

#include <QFile>
#include <QTest>

#include <limits>

namespace {

const QString kWebHost = QStringLiteral("bbs.vizu.test");

// Header names the network layer adds to every request by itself.
const QSet<QByteArray> kTransportHeaders{"host",
                                         "content-length",
                                         "connection",
                                         "accept-encoding",
                                         "accept-language",
                                         "proxy-connection"};

// Names are put in lower case, values are left alone, and the order is that of the request.
// Comparing the whole list therefore also pins the order in which the headers are sent, and an
// extra header shows up as a difference.
QList<QByteArray> ownHeaders(const FakeHttpRequest& request)
{
    QList<QByteArray> lines;
    for (const FakeHttpHeader& header : request.headers) {
        if (!kTransportHeaders.contains(header.first.toLower())) {
            lines.append(header.first.toLower() + ": " + header.second);
        }
    }
    return lines;
}

// The default title has a space at each end, so each test that expects the bare title also checks
// that it is trimmed before sending.
RichTextThreadDraft threadDraft(const QString& title = QStringLiteral(" 新版本讨论帖 "))
{
    RichTextThreadDraft draft;
    draft.title = title;
    draft.bodyHtml = QStringLiteral("<p>正文</p>");
    return draft;
}

// The spaces around the content are deliberate: sendsAReply() expects the body of the request
// without them.
ReplyDraft replyDraft()
{
    ReplyDraft draft;
    draft.submitContent = QStringLiteral(" <p>回复</p> ");
    return draft;
}

// An uploaded video whose duration and size the caller chooses, since these two are what the
// upload limit is checked against. The spaces around the address must be gone when the reply is
// sent.
ComposerAttachment video(std::chrono::milliseconds duration, std::optional<qint64> bytes)
{
    ComposerAttachment attachment;
    attachment.id = QStringLiteral("video-attachment-1-1");
    attachment.type = ComposerAttachmentType::video;
    attachment.uploadState = ComposerUploadState::uploaded;
    attachment.remoteUrl = QStringLiteral(" http://video.vizu.test/v.mp4 ");
    attachment.duration = duration;
    attachment.bytes = bytes;
    return attachment;
}

// Runs the coroutine to its end and gives the receipt's message, the sentence of a user-facing
// failure, or "transport" for a failure of the connection. Other exceptions pass through to the
// test, so an unexpected type is not mistaken for a result.
template <typename T>
QString outcome(QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_same_v<T, ComposerSubmissionReceipt>) {
            return runTask(std::move(task)).message;
        } else {
            runTask(std::move(task));
            return QStringLiteral("ok");
        }
    } catch (const UserFacingException& error) {
        return error.message();
    } catch (const HttpTransportException&) {
        return QStringLiteral("transport");
    }
}

} // namespace

// forumFailuresReachTheCaller_data() has a column of this type, and Qt Test stores column values
// through the metatype system.
Q_DECLARE_METATYPE(FakeHttpResponse)

class TestThreadPublishService final : public QObject {
    Q_OBJECT

private:
    // One server for the whole run, while the two fields below are replaced by init(). The session
    // is built on this fixture and is declared after it, so it is also destroyed before it.
    FakeForumFixture m_forum;
    std::shared_ptr<FakeComposerState> m_state;
    std::unique_ptr<SignedInForum> m_signedIn;

    // Tests use the returned service as a temporary. That works because outcome() runs the task to
    // its end within the same expression; keeping the task for later would let the service go
    // before its coroutine has finished.
    std::unique_ptr<VizuThreadPublishService> threads()
    {
        return std::make_unique<VizuThreadPublishService>(m_forum.client(), m_signedIn->session());
    }

    // Takes the session before the client, the reverse of the thread service. Without arguments it
    // answers the thread that the fake forum numbers first, and quotes nothing.
    std::unique_ptr<VizuReplyPublishService>
    replies(const QString& tid = QStringLiteral("93000001"),
            std::optional<QString> quote = std::nullopt)
    {
        return std::make_unique<VizuReplyPublishService>(m_signedIn->session(), m_forum.client(),
                                                         quote, tid);
    }

    // Only the root page that brought the token was requested besides the paths given.
    FakeHttpRequest onlyRequestTo(const QString& path)
    {
        const QList<FakeHttpRequest> sent = m_forum.server().findRequests(kWebHost, path);
        // The check macros of Qt Test return without a value, so they cannot be used in a function
        // that returns a request. qFatal() ends the whole run instead.
        if (sent.size() != 1) {
            qFatal("expected one request");
        }
        return sent.first();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    // Called before each test function and, in table tests, before each row. The new m_state drops
    // the threads and armed failures of the run before, which is why several tests can expect the
    // first new thread to be 93000001.
    void init()
    {
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        FakeSessionRoutes::install(m_forum.server(), m_forum.endpoints());
        m_state = registerFakeComposerRoutes(m_forum.server(), QStringLiteral("vizu.test"));
    }

    void sendsANewThread()
    {
        // The poll draft passes only because it comes with an id; refusesBeforeSending() covers a
        // draft without one. In the request the id alone stands for the poll.
        RichTextThreadDraft draft = threadDraft();
        draft.voteDraft = ThreadVoteDraft{};
        draft.voteId = 7880030;
        ThreadPublishOptions options;
        // The two options appear in the body as three values: the theater as tag list "50771,"
        // together with zone 253, and self only as SELF_SEE.
        options.destination = ThreadPublishDestination::theater;
        options.visibility = ThreadPublishVisibility::selfOnly;
        QCOMPARE(outcome(threads()->publishRichTextThread(draft, options)),
                 QStringLiteral("主贴已发送：新版本讨论帖（tid: 93000001）"));

        const FakeHttpRequest request =
            onlyRequestTo(QStringLiteral("/pcmapi/pc/bbs/v1/createThread"));
        QCOMPARE(request.method, QByteArray("POST"));
        // Creating needs no query, whereas saving an edit names the thread there.
        QCOMPARE(request.rawQuery, QByteArray());
        const QByteArray cookie = request.header("cookie");
        // Cookie and user agent are copied from the request itself, so this list checks only that
        // they are there and in which place. What the cookie holds is checked separately below: it
        // must carry the same token as the header.
        QCOMPARE(ownHeaders(request),
                 (QList<QByteArray>{"accept: application/json, text/plain, */*",
                                    "content-type: application/json;charset=UTF-8",
                                    "cookie: " + cookie, "origin: http://bbs.vizu.test",
                                    "referer: http://bbs.vizu.test/newpost/788",
                                    "user-agent: " + request.header("user-agent"),
                                    "x-csrf-token: demo-csrf-3f9a"}));
        QVERIFY(cookie.contains("csrfToken=demo-csrf-3f9a"));
        QVERIFY(cookie.contains("u=10086|demo"));
        // Compared as bytes, so the order of the keys counts. The format member is a JSON text
        // inside the JSON: it repeats the HTML and adds the JSON v3 document made from it, which
        // explains the two layers of escaping.
        QCOMPARE(
            request.body,
            QStringLiteral(
                "{\"title\":\"新版本讨论帖\",\"content\":\"<p>正文</p>\","
                "\"format\":\"{\\\"htmlV3\\\":\\\"<p>正文</p>\\\",\\\"jsonV3\\\":{\\\"type\\\":"
                "\\\"doc\\\",\\\"content\\\":[{\\\"type\\\":\\\"paragraph\\\",\\\"attrs\\\":{"
                "\\\"textAlign\\\":\\\"\\\"},\\\"content\\\":[{\\\"type\\\":\\\"text\\\","
                "\\\"text\\\":\\\"正文\\\"}]}]},\\\"imgList\\\":[],\\\"videoInfo\\\":{"
                "\\\"extra\\\":1}}\",\"topicId\":788,\"tagIdList\":\"50771,\",\"shumeiId\":\"\","
                "\"zoneId\":253,\"visibleRange\":\"SELF_SEE\",\"voteId\":7880030}")
                .toUtf8());
        // Shows that the server took the thread in, and not only that a request of the right shape
        // went out.
        QCOMPARE(m_state->threads.value(QStringLiteral("93000001")).title,
                 QStringLiteral("新版本讨论帖"));
    }

    void savesAnEdit()
    {
        // The thread has to exist before it can be edited, so it is created first. That request
        // goes to another path and does not disturb the count in onlyRequestTo().
        QCOMPARE(outcome(threads()->publishRichTextThread(threadDraft(), {})),
                 QStringLiteral("主贴已发送：新版本讨论帖（tid: 93000001）"));
        RichTextThreadDraft draft = threadDraft(QStringLiteral("改过的标题"));
        // The id has spaces around it and must be trimmed, as it ends up in both the query and the
        // referer's path.
        draft.editThreadId = QStringLiteral(" 93000001 ");
        QCOMPARE(outcome(threads()->publishRichTextThread(draft, {})),
                 QStringLiteral("主贴修改已保存"));
        const FakeHttpRequest request =
            onlyRequestTo(QStringLiteral("/pcmapi/pc/bbs/v1/editThread"));
        QCOMPARE(request.rawQuery, QByteArray("tid=93000001"));
        QCOMPARE(request.header("referer"),
                 QByteArray("http://bbs.vizu.test/newpost/788/93000001"));
        // Default options give ALL_SEE. The closing brace in the searched text shows that this is
        // the last member, so a draft without a poll sends no voteId.
        QVERIFY(request.body.contains("\"visibleRange\":\"ALL_SEE\"}"));
        QCOMPARE(m_state->threads.value(QStringLiteral("93000001")).title,
                 QStringLiteral("改过的标题"));
        QCOMPARE(m_state->threads.value(QStringLiteral("93000001")).edits, 1);
    }

    void sendsAReply()
    {
        ReplyDraft draft = replyDraft();
        // 15 seconds and 104,857,600 bytes: exactly as much as a limit of 15 seconds and 100 MB
        // allows, as checksTheVideoLimit() shows.
        draft.attachments = {video(std::chrono::milliseconds(15'000), 100 * 1'048'576)};
        QCOMPARE(outcome(replies(QStringLiteral(" 93000001 "), QStringLiteral("9300000100"))
                             ->publishReply(draft)),
                 QStringLiteral("回复成功"));
        const FakeHttpRequest request =
            onlyRequestTo(QStringLiteral("/pcmapi/pc/bbs/v1/createReply"));
        // The quoted reply's id travels in the body, while the quoteId in the referer stays empty.
        // The tid, given with spaces, appears trimmed in both.
        QCOMPARE(request.header("referer"),
                 QByteArray("http://bbs.vizu.test/reply/788/93000001?quoteId="));
        QCOMPARE(request.header("x-csrf-token"), QByteArray("demo-csrf-3f9a"));
        // Here topicId and tid are texts, while a thread sends its topicId as a number. The
        // server's bytes are compared, so the two must not be made alike.
        QCOMPARE(request.body,
                 QByteArray("{\"topicId\":\"788\",\"videoCover\":\"\",\"videoUrl\":"
                            "\"http://video.vizu.test/v.mp4\",\"videoSource\":\"\",\"content\":"
                            "\"<p>回复</p>\",\"shumeiId\":\"\",\"deviceid\":\"\",\"quoteId\":"
                            "\"9300000100\",\"tid\":\"93000001\"}"));
        // A reply with a video asks for the upload limit once, on the API host instead of the web
        // host, hence the separate search.
        const QList<FakeHttpRequest> checks = m_forum.server().findRequests(
            QStringLiteral("api.vizu.test"), QStringLiteral("/1/8.0.68/video/v1/checkUploadLimit"));
        QCOMPARE(checks.size(), 1);
        QCOMPARE(ownHeaders(checks.first()).first(),
                 QByteArray("accept: application/json, text/plain, */*"));
    }

    void refusesBeforeSending_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("editTid");
        QTest::addColumn<bool>("voteDraftWithoutId");
        QTest::addColumn<QString>("expected");
        const QString body = QStringLiteral("<p>正文</p>");
        QTest::newRow("title of spaces") << QStringLiteral("   ") << body << QString() << false
                                         << QStringLiteral("当前主贴缺少标题。");
        // With the spaces the title has 5 characters, without them 3. The length is checked after
        // trimming, so it is one short of the 4 required.
        QTest::newRow("three code points") << QStringLiteral(" 三个字 ") << body << QString()
                                           << false << QStringLiteral("标题不能少于4个字。");
        QTest::newRow("no content")
            << QStringLiteral("四个字的") << QStringLiteral("  ") << QString() << false
            << QStringLiteral("当前主贴缺少发送内容。");
        // A poll draft without an id means that the poll does not exist on the forum yet, so the
        // thread must wait.
        QTest::newRow("poll not created") << QStringLiteral("四个字的") << body << QString() << true
                                          << QStringLiteral("当前投票尚未创建完成，请稍后重试。");
        // The tid goes into the query of the edit request, where this one would add a second
        // parameter. Anything but digits is turned down before an address is built.
        QTest::newRow("edited tid not digits")
            << QStringLiteral("四个字的") << body << QStringLiteral("1&tid=2") << false
            << QStringLiteral("当前主贴缺少 tid，暂时无法编辑。");
    }

    void refusesBeforeSending()
    {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, editTid);
        QFETCH(bool, voteDraftWithoutId);
        QFETCH(QString, expected);
        RichTextThreadDraft draft = threadDraft(title);
        draft.bodyHtml = body;
        // Without body HTML the delta is exported: here one without any operation.
        draft.deltaJson = QuillDelta();
        if (!editTid.isEmpty()) {
            draft.editThreadId = editTid;
        }
        if (voteDraftWithoutId) {
            draft.voteDraft = ThreadVoteDraft{};
        }
        // Clears what was recorded up to here, so that the empty list below means the call itself
        // sent nothing at all, not even the page that brings the token.
        m_forum.server().clearRequests();
        QCOMPARE(outcome(threads()->publishRichTextThread(draft, {})), expected);
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    void fourEmojiMakeATitle()
    {
        // Each of these characters is one code point but two UTF-16 units, so the title counts 4
        // or 8 depending on the measure. It must be accepted and come back whole in the receipt.
        QCOMPARE(outcome(threads()->publishRichTextThread(threadDraft(QStringLiteral("😀😀😀😀")), {})),
                 QStringLiteral("主贴已发送：😀😀😀😀（tid: 93000001）"));
    }

    void refusesRepliesBeforeSending_data()
    {
        QTest::addColumn<QString>("tid");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("videoState");
        QTest::addColumn<QString>("expected");
        const QString tid = QStringLiteral("93000001");
        const QString content = QStringLiteral("<p>x</p>");
        // Marks rows without attachments; the others hold the upload state of the second video as
        // a number.
        const int none = -1;
        const QString noTid = QStringLiteral("当前回复缺少 tid，暂时无法发送。");
        QTest::newRow("blank tid") << QStringLiteral(" ") << QString() << content << none << noTid;
        QTest::newRow("tid not digits")
            << QStringLiteral("9/x") << QString() << content << none << noTid;
        // A bad quote id is reported with the same sentence as a bad tid.
        QTest::newRow("quote not digits")
            << tid << QStringLiteral("1?a") << content << none << noTid;
        QTest::newRow("no content") << tid << QString() << QStringLiteral(" ") << none
                                    << QStringLiteral("当前回复缺少发送内容。");
        QTest::newRow("video failed")
            << tid << QString() << content << int(ComposerUploadState::failed)
            << QStringLiteral("视频附件上传失败，请移除后重试。");
        QTest::newRow("video uploading")
            << tid << QString() << content << int(ComposerUploadState::uploading)
            << QStringLiteral("视频附件仍在上传，请稍候再发。");
    }

    void refusesRepliesBeforeSending()
    {
        QFETCH(QString, tid);
        QFETCH(QString, quote);
        QFETCH(QString, content);
        QFETCH(int, videoState);
        QFETCH(QString, expected);
        ReplyDraft draft = replyDraft();
        draft.submitContent = content;
        if (videoState >= 0) {
            // The first video is ready and only the second is not, so a check that stopped at the
            // first attachment would let the reply through.
            ComposerAttachment ready = video(std::chrono::milliseconds(1000), 1);
            ComposerAttachment second = ready;
            second.uploadState = ComposerUploadState(videoState);
            draft.attachments = {ready, second};
        }
        m_forum.server().clearRequests();
        // An empty column means no quote at all, which is different from a quote id that is empty
        // text.
        QCOMPARE(outcome(replies(tid, quote.isEmpty() ? std::nullopt : std::optional(quote))
                             ->publishReply(draft)),
                 expected);
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    void readsThreadAnswers_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QString format = QStringLiteral("主贴发送失败，服务端返回格式不正确。");
        // The title and the tid of a receipt are each optional. The first four rows go through
        // both, one and none of them, with the title trimmed and the tid given as a number or as
        // text.
        QTest::newRow("created") << false << 200
                                 << QByteArray(
                                        "{\"code\":1,\"data\":{\"tid\":7,\"shortTitle\":\" 短 \"}}")
                                 << QStringLiteral("主贴已发送：短（tid: 7）");
        QTest::newRow("created, tid only")
            << false << 200 << QByteArray("{\"code\":1,\"data\":{\"tid\":\"7\"}}")
            << QStringLiteral("主贴已发送（tid: 7）");
        QTest::newRow("created, title only")
            << false << 200 << QByteArray("{\"code\":1,\"data\":{\"shortTitle\":\"短\"}}")
            << QStringLiteral("主贴已发送：短");
        QTest::newRow("created, nothing") << false << 200 << QByteArray("{\"code\":1,\"data\":{}}")
                                          << QStringLiteral("主贴已发送");
        // An empty object as data still counts as a created thread, but a list is a format
        // failure. An edit needs no data at all, as the next row shows.
        QTest::newRow("created, data a list")
            << false << 200 << QByteArray("{\"code\":1,\"data\":[]}") << format;
        QTest::newRow("edited") << true << 200 << QByteArray("{\"code\":1}")
                                << QStringLiteral("主贴修改已保存");
        // Only the number 1 means success; the text "1" is refused like any other code.
        QTest::newRow("code as text") << false << 200 << QByteArray("{\"code\":\"1\"}")
                                      << QStringLiteral("主贴发送失败，服务端未返回成功结果。");
        QTest::newRow("msg absent, edit") << true << 200 << QByteArray("{\"code\":0}")
                                          << QStringLiteral("主贴修改失败，服务端未返回成功结果。");
        // Three cases of msg lead to three sentences: text is shown trimmed, blank text gives the
        // short failure, and a missing or non-text msg gives the one about no successful result.
        QTest::newRow("msg empty") << false << 200 << QByteArray("{\"code\":0,\"msg\":\" \"}")
                                   << QStringLiteral("主贴发送失败。");
        QTest::newRow("msg empty, edit") << true << 200 << QByteArray("{\"code\":0,\"msg\":\"\"}")
                                         << QStringLiteral("主贴修改失败。");
        QTest::newRow("msg text") << false << 200
                                  << QByteArray("{\"code\":0,\"msg\":\" 标题含有敏感词 \"}")
                                  << QStringLiteral("标题含有敏感词");
        QTest::newRow("msg a number") << false << 200 << QByteArray("{\"code\":0,\"msg\":5}")
                                      << QStringLiteral("主贴发送失败，服务端未返回成功结果。");
        QTest::newRow("502") << false << 502 << QByteArray("<html/>")
                             << QStringLiteral("主贴发送失败（502）。");
        // The status is judged before the body, so an empty body is no format failure here. This
        // sentence also differs from that of a refused edit.
        QTest::newRow("502, edit")
            << true << 502 << QByteArray() << QStringLiteral("主贴保存失败（502）。");
        QTest::newRow("not JSON") << true << 200 << QByteArray("<html/>") << format;
        // The code of 1 does not help: an answer nested too deeply is reported like one that is
        // not JSON.
        QTest::newRow("deep JSON") << false << 200 << objectWithDeepMember("\"code\":1") << format;
    }

    void readsThreadAnswers()
    {
        QFETCH(bool, edit);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Built by hand and given to the static reader, so these rows need neither a request nor a
        // session.
        HttpResponse response;
        response.statusCode = status;
        response.body = body;
        QString result;
        try {
            result = VizuThreadPublishService::readAnswer(response, edit).message;
        } catch (const ThreadPublishException& error) {
            result = error.message();
        }
        QCOMPARE(result, expected);
    }

    void readsReplyAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("toast") << 200
                               << QByteArray(
                                      "{\"code\":1,\"data\":{\"pid\":5,\"toastMsg\":\" 好 \"}}")
                               << QStringLiteral("好");
        // A toast is used only if it is text. Otherwise the receipt falls back to the pid, and
        // without a pid to the bare sentence in the next row.
        QTest::newRow("toast a number")
            << 200 << QByteArray("{\"code\":1,\"data\":{\"pid\":5,\"toastMsg\":3}}")
            << QStringLiteral("回复已发送（pid: 5）");
        QTest::newRow("no pid") << 200 << QByteArray("{\"code\":1,\"data\":{\"toastMsg\":\"\"}}")
                                << QStringLiteral("回复已发送");
        // Unlike for a thread, data of the wrong kind is treated as a refusal: msg is shown if
        // there is one, even though the code is 1.
        QTest::newRow("data a list")
            << 200 << QByteArray("{\"code\":1,\"data\":[],\"msg\":\"忙\"}") << QStringLiteral("忙");
        QTest::newRow("data a list, no msg")
            << 200 << QByteArray("{\"code\":1,\"data\":[]}")
            << QStringLiteral("回复发送失败，服务端未返回成功结果。");
        QTest::newRow("code as text") << 200 << QByteArray("{\"code\":\"1\",\"data\":{}}")
                                      << QStringLiteral("回复发送失败，服务端未返回成功结果。");
        QTest::newRow("msg empty")
            << 200 << QByteArray("{\"code\":0,\"msg\":\"\"}") << QStringLiteral("回复发送失败。");
        QTest::newRow("msg a number") << 200 << QByteArray("{\"code\":0,\"msg\":[1]}")
                                      << QStringLiteral("回复发送失败，服务端未返回成功结果。");
        QTest::newRow("502") << 502 << QByteArray() << QStringLiteral("回复发送失败（502）。");
        QTest::newRow("not JSON") << 200 << QByteArray("ok")
                                  << QStringLiteral("回复发送失败，服务端返回格式不正确。");
        QTest::newRow("deep JSON")
            << 200 << deeplyNestedJson() << QStringLiteral("回复发送失败，服务端返回格式不正确。");
    }

    void readsReplyAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        HttpResponse response;
        response.statusCode = status;
        response.body = body;
        QString result;
        try {
            result = VizuReplyPublishService::readAnswer(response).message;
        } catch (const ReplyPublishException& error) {
            result = error.message();
        }
        QCOMPARE(result, expected);
    }

    void checksTheVideoLimit_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        const QByteArray open = "{\"success\":true,\"code\":1,\"data\":{\"video_time_max\":15,"
                                "\"upload_privilege\":true,\"upload_video_max\":100}}";
        const qint64 megabyte = 1'048'576;
        const QString ok = QStringLiteral("ok");
        // Both limits are inclusive: 15,000 ms and 104,857,600 bytes pass, while the next two rows
        // go over by one millisecond and by one byte. The duration is thus compared in
        // milliseconds and not rounded to seconds.
        QTest::newRow("at both limits") << open << qint64(15'000) << 100 * megabyte << ok;
        QTest::newRow("15.001 s") << open << qint64(15'001) << megabyte
                                  << QStringLiteral("当前视频时长不能超过 15 秒。");
        QTest::newRow("one byte too large") << open << qint64(1000) << 100 * megabyte + 1
                                            << QStringLiteral("当前视频大小不能超过 100 MB。");
        // A maximum too large to count in bytes holds every file.
        QTest::newRow("maximum beyond any size")
            << QByteArray("{\"code\":1,\"data\":{\"video_time_max\":15,\"upload_privilege\":"
                          "true,\"upload_video_max\":9223372036854775807}}")
            << qint64(1000) << std::numeric_limits<qint64>::max() << ok;
        // Zero stands for an unknown duration or size. Such a video is refused, since it would
        // otherwise pass any limit.
        QTest::newRow("no duration")
            << open << qint64(0) << megabyte
            << QStringLiteral("当前视频缺少时长信息，无法校验发送限制，请重新选择视频后再试。");
        QTest::newRow("no size")
            << open << qint64(1000) << qint64(0)
            << QStringLiteral("当前视频缺少大小信息，无法校验发送限制，请重新选择视频后再试。");
        // A missing upload_privilege counts as none. The next row lacks it as well, but its
        // maximum of 0 makes the answer incomplete, and that is reported first.
        QTest::newRow("no privilege")
            << QByteArray(
                   "{\"code\":1,\"data\":{\"video_time_max\":\"15\",\"upload_video_max\":1}}")
            << qint64(1000) << megabyte << QStringLiteral("当前账号暂无视频上传权限。");
        QTest::newRow("maximum missing")
            << QByteArray("{\"code\":1,\"data\":{\"video_time_max\":15,\"upload_video_max\":0}}")
            << qint64(1000) << megabyte
            << QStringLiteral("视频发送限制检查失败，服务端返回内容不完整。");
        // A success of false refuses even with code 1. When success is missing, as in the row with
        // the huge maximum, the code alone decides.
        QTest::newRow("refused with a message")
            << QByteArray("{\"success\":false,\"code\":1,\"msg\":\" 账号异常 \"}") << qint64(1000)
            << megabyte << QStringLiteral("账号异常");
        QTest::newRow("refused without a message")
            << QByteArray("{\"code\":0}") << qint64(1000) << megabyte
            << QStringLiteral("视频发送限制检查失败。");
        QTest::newRow("data a list")
            << QByteArray("{\"code\":1,\"data\":[]}") << qint64(1000) << megabyte
            << QStringLiteral("视频发送限制检查失败，服务端返回格式不正确。");
    }

    void checksTheVideoLimit()
    {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, durationMs);
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        HttpResponse response;
        response.statusCode = 200;
        response.body = answer;
        QString result = QStringLiteral("ok");
        try {
            // The limit is read while the arguments are evaluated, so a bad answer throws before
            // the video is looked at. Both steps throw the same exception type, and one catch
            // serves all rows.
            VizuReplyPublishService::checkVideoWithinLimit(
                video(std::chrono::milliseconds(durationMs), bytes),
                VizuReplyPublishService::readUploadLimit(response));
        } catch (const ReplyPublishException& error) {
            result = error.message();
        }
        QCOMPARE(result, expected);
    }

    void forumFailuresReachTheCaller_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<FakeHttpResponse>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("thread refused")
            << FakeComposerState::createThread
            << FakeHttpResponse::json("{\"code\":0,\"msg\":\"发帖过快\"}")
            << QStringLiteral("发帖过快");
        QTest::newRow("reply 502")
            << FakeComposerState::createReply << FakeHttpResponse::text("bad gateway", 502)
            << QStringLiteral("回复发送失败（502）。");
        // A server that never answers is not turned into a sentence by the service: the transport
        // exception itself reaches the caller.
        QTest::newRow("reply stalls") << FakeComposerState::createReply << FakeHttpResponse::stall()
                                      << QStringLiteral("transport");
    }

    void forumFailuresReachTheCaller()
    {
        QFETCH(QString, route);
        QFETCH(FakeHttpResponse, answer);
        QFETCH(QString, expected);
        // Arms the failure for the next request to this route, so it must come before the
        // submission below. The steps leading up to that request are answered normally.
        m_state->failNext(route, answer);
        if (answer.behavior() == FakeHttpResponse::Behavior::Stall) {
            // Shortens the client's timeout, so that the row with the stalled answer does not wait
            // for the usual one.
            m_forum.client().setTransferTimeoutMs(FakeForumFixture::stalledAnswerTimeoutMs);
        }
        const QString result = route == FakeComposerState::createThread
                                   ? outcome(threads()->publishRichTextThread(threadDraft(), {}))
                                   : outcome(replies()->publishReply(replyDraft()));
        QCOMPARE(result, expected);
    }

    void signedOutSendsNothing()
    {
        runTask(m_signedIn->session().clearLoginCookies());
        // Cleared after signing out, so that only requests made by the two submissions could be
        // left in the list. The missing cookies must be noticed before anything goes out.
        m_forum.server().clearRequests();
        QCOMPARE(outcome(threads()->publishRichTextThread(threadDraft(), {})),
                 QStringLiteral("当前登录态缺少主贴发送所需 Cookie。"));
        QCOMPARE(outcome(replies()->publishReply(replyDraft())),
                 QStringLiteral("当前登录态缺少回复所需 Cookie。"));
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    void standByServicesFail()
    {
        // These two locals hide the helper methods of the same names. They take only a sentence
        // and fail with it, and need neither session nor client.
        UnavailableThreadPublishService threads(QStringLiteral("主贴发送服务未配置。"));
        UnavailableReplyPublishService replies(QStringLiteral("回复发送服务未配置。"));
        QCOMPARE(outcome(threads.publishRichTextThread(threadDraft(), {})),
                 QStringLiteral("主贴发送服务未配置。"));
        QCOMPARE(outcome(replies.publishReply(replyDraft())),
                 QStringLiteral("回复发送服务未配置。"));
    }

    void formatsReplyContent_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // A golden file ends with one line feed that is not part of its text.
        const auto readText = [](const QString& path) {
            QFile file(path);
            QString text =
                file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
            // Removes all line feeds at the end, so a document that really ended in a blank line
            // could not be tested this way.
            while (text.endsWith(u'\n')) {
                text.chop(1);
            }
            return text;
        };
        const QString documents = QStringLiteral(":/test-composer/documents/");
        const QString postHtml = readText(documents + QStringLiteral("every-embed.post.html"));
        // readText() gives an empty text for a file it cannot open. Without this check a missing
        // resource would turn the row into a test of empty input.
        QVERIFY(!postHtml.isEmpty());
        QTest::newRow("post HTML of every embed")
            << postHtml << readText(documents + QStringLiteral("every-embed.reply.html"));
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blank") << QStringLiteral(" \n ") << QString();
        // Blank input becomes empty, but HTML that holds something and yields nothing to export is
        // returned unchanged instead of being lost.
        QTest::newRow("nothing to export is kept")
            << QStringLiteral("<!-- 只有注释 -->") << QStringLiteral("<!-- 只有注释 -->");
    }

    void formatsReplyContent()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(thread_publish_service::formatReplySubmitContent(html), expected);
    }
};

// Only a core application is needed. The moc output is included after the class because the class
// with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestThreadPublishService)
#include "test_thread_publish_service.moc"
