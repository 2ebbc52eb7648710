/*
 * Posts new threads, thread edits and replies to the forum web site as JSON and turns each answer
 * into a receipt or an exception with a message for the user. Both publishers take the same path:
 * check the draft, await a WriteRequestContext for the login cookies and headers, send the body
 * built by jsonWrite, and pass the response to their static readAnswer. A reply with a video has
 * one more step between context and write, where the upload limit is fetched and the video
 * measured against it. Failures raised here leave through failThread or failReply, so the
 * exception type tells which kind of write failed.
 */
#include "services/composer/thread_publish_service.h"

#include "auth/auth_session_manager.h"
#include "models/model_parsing.h"
#include "network/app_http_client.h"
#include "network/auth_interceptor.h"
#include "platform/composer_local_files.h"
#include "services/composer/content_export_service.h"
#include "services/composer/html_export_service.h"
#include "services/composer/json_v3_export_service.h"
#include "services/composer/thread_video_upload_service.h"
#include "services/composer/write_request_context.h"
#include "utils/text_rules.h"

#include <QFileInfo>
#include <QUrlQuery>

#include <limits>

namespace {

// Used for a thread whose draft has no topic id above 0. The reply path writes the same number out
// as text, in its referer and its body, so a change here does not reach replies.
constexpr int kBoardTopicId = 788;
const QByteArray kJsonType = QByteArrayLiteral("application/json;charset=UTF-8");

// Being noreturn lets callers test an optional, fail, and dereference it on the next line without
// an else branch. The same holds for failReply.
[[noreturn]] void failThread(const QString& message)
{
    throw ThreadPublishException(message);
}

[[noreturn]] void failReply(const QString& message)
{
    throw ReplyPublishException(message);
}

// The answer as a JSON object, or none when it is not one (also when nested too deep).
std::optional<Json> jsonObject(const QByteArray& body)
{
    // tryParse reports bad input as a discarded value instead of throwing, so a broken answer
    // becomes a message of the calling readAnswer and not a JSON exception.
    Json json = json::tryParse(body);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    return json;
}

// The code has to be a JSON number: the string "1" counts as a failure, as does a missing code.
bool codeIsOne(const Json& answer)
{
    const Json& code = json::member(answer, "code");
    return code.is_number() && code == 1;
}

// A text member, trimmed; any other value counts as absent.
std::optional<QString> textMember(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    if (!value.is_string()) {
        return std::nullopt;
    }
    return text::trimmed(json::toQString(value.get<std::string>()));
}

// The text form of a member, trimmed; none when it is missing or null.
std::optional<QString> textFormMember(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    return text::trimmed(json::textForm(value));
}

HttpRequest jsonWrite(const QUrl& url, const Json& body, HttpHeaders headers)
{
    HttpRequest request = HttpRequest::post(url, json::dump(body), kJsonType, std::move(headers));
    // Holds for replies as well as threads, since both are sent through here. A write cut off by a
    // deadline may already be stored, and the user would then send it a second time.
    request.deadlineMs = HttpRequest::noDeadline;
    return request;
}

} // namespace

QCoro::Task<ComposerSubmissionReceipt>
UnavailableThreadPublishService::publishRichTextThread(RichTextThreadDraft, ThreadPublishOptions)
{
    throw ThreadPublishException(m_message);
    // Not reached, but the co_return makes this function a coroutine. The exception is therefore
    // kept in the task and comes out where the caller awaits it; without this line it would leave
    // the call itself. The other stubs below rely on the same thing.
    co_return ComposerSubmissionReceipt{};
}

QCoro::Task<ComposerSubmissionReceipt> UnavailableThreadPublishService::publishReply(ReplyDraft)
{
    throw ThreadPublishException(m_message);
    co_return ComposerSubmissionReceipt{};
}

QCoro::Task<ComposerSubmissionReceipt>
UnavailableReplyPublishService::publishRichTextThread(RichTextThreadDraft, ThreadPublishOptions)
{
    throw ReplyPublishException(m_message);
    co_return ComposerSubmissionReceipt{};
}

QCoro::Task<ComposerSubmissionReceipt> UnavailableReplyPublishService::publishReply(ReplyDraft)
{
    throw ReplyPublishException(m_message);
    co_return ComposerSubmissionReceipt{};
}

VizuThreadPublishService::VizuThreadPublishService(AppHttpClient& client,
                                                   AuthSessionManager& session)
    : m_client(client)
    , m_session(session)
    , m_bootstrap(client.endpoints())
{}

QCoro::Task<ComposerSubmissionReceipt> VizuThreadPublishService::publishReply(ReplyDraft)
{
    throw ThreadPublishException(QStringLiteral("主贴发送服务不能发送回复。"));
    co_return ComposerSubmissionReceipt{};
}

QCoro::Task<ComposerSubmissionReceipt>
VizuThreadPublishService::publishRichTextThread(RichTextThreadDraft draft,
                                                ThreadPublishOptions options)
{
    // The checks from here to the topic id run before the first co_await, so a draft they refuse
    // causes no request. The draft is taken by value because it must outlive the suspensions that
    // follow.
    const QString title = text::trimmed(draft.title);
    if (title.isEmpty()) {
        failThread(QStringLiteral("当前主贴缺少标题。"));
    }
    // Counts code points, not UTF-16 units. Two letters and one emoji outside the basic plane have
    // a QString size of 4 but only 3 code points, and are refused.
    if (title.toUcs4().size() < 4) {
        failThread(QStringLiteral("标题不能少于4个字。"));
    }
    const HtmlExportService html;
    const QString bodyHtml = text::trimmed(draft.bodyHtml.value_or(QString()));
    // Body HTML wins when it is not blank; otherwise the document is built from the editor's
    // delta. Everything sent below derives from this one document, which keeps the forms of the
    // body in step with each other.
    const ComposerNormalizedRichTextDocument document =
        bodyHtml.isEmpty() ? html.buildNormalizedRichTextDocument(draft.deltaJson)
                           : html.normalizeRichTextHtml(bodyHtml);
    if (document.isEmpty()) {
        failThread(QStringLiteral("当前主贴缺少发送内容。"));
    }
    const QString htmlV3 = document.toHtml();
    const QString content = ContentExportService().exportDocument(document);
    // A document that is not empty can still export to nothing but white space, so the exported
    // text is tested as well.
    if (text::trimmed(content).isEmpty()) {
        failThread(QStringLiteral("当前主贴缺少发送内容。"));
    }
    // A poll is sent by id alone, so a draft with a poll has to wait until that poll exists on the
    // server and has an id of at least 1.
    if (draft.voteDraft && (!draft.voteId || *draft.voteId < 1)) {
        failThread(QStringLiteral("当前投票尚未创建完成，请稍后重试。"));
    }
    // A blank id means a new thread. Any other value selects the edit endpoint and must be digits
    // only, because it is placed in both the query and the referer path.
    const QString editTid = text::trimmed(draft.editThreadId.value_or(QString()));
    const bool editMode = !editTid.isEmpty();
    if (editMode && !text::isDigitsOnly(editTid)) {
        failThread(QStringLiteral("当前主贴缺少 tid，暂时无法编辑。"));
    }
    // A topic id that could not stand in a path is the board's.
    const int topicId = draft.topicId && *draft.topicId > 0 ? *draft.topicId : kBoardTopicId;

    const ForumEndpoints& endpoints = m_client.endpoints();
    QUrl url = endpoints.url(endpoints.forumWebHost,
                             editMode ? QStringLiteral("/pcmapi/pc/bbs/v1/editThread")
                                      : QStringLiteral("/pcmapi/pc/bbs/v1/createThread"));
    if (editMode) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("tid"), editTid);
        url.setQuery(query);
    }
    WriteRequestContext::Messages messages;
    messages.missingCookie = QStringLiteral("当前登录态缺少主贴发送所需 Cookie。");
    // The callback turns a problem met while preparing into a ThreadPublishException; publishReply
    // passes failReply in the same place to get its own type.
    auto preparing = WriteRequestContext::prepare(
        m_session, m_bootstrap, url, messages, [](const QString& message) { failThread(message); });
    const WriteRequestContext context = co_await std::move(preparing);

    // With topic 788, a new thread gives /newpost/788 and an edit of thread 123 gives
    // /newpost/788/123.
    const QUrl referer = endpoints.url(endpoints.forumWebHost,
                                       QStringLiteral("/newpost/%1").arg(topicId) +
                                           (editMode ? QLatin1Char('/') + editTid : QString()));
    const Json format{
        {"htmlV3", json::toStd(htmlV3)},
        {"jsonV3", JsonV3ExportService().exportDocumentMap(document)},
        {"imgList", Json::array()},
        {"videoInfo", Json{{"extra", 1}}},
    };
    const bool theater = options.destination == ThreadPublishDestination::theater;
    // format goes in as a string holding serialized JSON, not as a nested object, hence the inner
    // dump before the whole body is dumped again. The theater destination is expressed by two
    // fields together, the tag list and the zone id; change them as a pair.
    Json body{
        {"title", json::toStd(title)},
        {"content", json::toStd(content)},
        {"format", json::dump(format).toStdString()},
        {"topicId", topicId},
        {"tagIdList", theater ? "50771," : ""},
        {"shumeiId", ""},
        {"zoneId", theater ? 253 : 0},
        {"visibleRange",
         options.visibility == ThreadPublishVisibility::selfOnly ? "SELF_SEE" : "ALL_SEE"},
    };
    // Without a poll the key is left out altogether, not sent as null or 0.
    if (draft.voteId) {
        body["voteId"] = *draft.voteId;
    }
    auto sending =
        m_client.send(jsonWrite(url, body, context.jsonWriteHeaders(endpoints, referer)));
    const HttpResponse response = co_await std::move(sending);
    co_return readAnswer(response, editMode);
}

// The order of the tests matters: status first, then JSON shape, then code, and the thread's data
// last, so the message names the earliest thing that went wrong.
ComposerSubmissionReceipt VizuThreadPublishService::readAnswer(const HttpResponse& response,
                                                               bool editMode)
{
    if (response.statusCode != 200) {
        failThread((editMode ? QStringLiteral("主贴保存失败（%1）。")
                             : QStringLiteral("主贴发送失败（%1）。"))
                       .arg(response.statusCode));
    }
    const QString badFormat = QStringLiteral("主贴发送失败，服务端返回格式不正确。");
    const std::optional<Json> answer = jsonObject(response.body);
    if (!answer) {
        failThread(badFormat);
    }
    if (!codeIsOne(*answer)) {
        // Three cases: a msg that is missing or not text, a msg that is blank, and a msg with
        // content. Only the last is shown as the server wrote it.
        const std::optional<QString> msg = textMember(*answer, "msg");
        if (!msg) {
            failThread(editMode ? QStringLiteral("主贴修改失败，服务端未返回成功结果。")
                                : QStringLiteral("主贴发送失败，服务端未返回成功结果。"));
        }
        if (msg->isEmpty()) {
            failThread(editMode ? QStringLiteral("主贴修改失败。")
                                : QStringLiteral("主贴发送失败。"));
        }
        failThread(*msg);
    }
    // An edit is confirmed by the code alone. Returning before data is read lets an edit answer
    // without a data object succeed.
    if (editMode) {
        return {QStringLiteral("主贴修改已保存")};
    }
    const Json& data = json::member(*answer, "data");
    if (!data.is_object()) {
        failThread(badFormat);
    }
    // Read through textFormMember, so a tid that arrives as a number and not as a string still
    // reaches the receipt.
    const QString tid = textFormMember(data, "tid").value_or(QString());
    const QString shortTitle = textFormMember(data, "shortTitle").value_or(QString());
    if (!tid.isEmpty() && !shortTitle.isEmpty()) {
        // Both values go into one arg call, which replaces the markers in a single pass. With
        // chained calls, a title containing "%2" would have the tid written into it.
        return {QStringLiteral("主贴已发送：%1（tid: %2）").arg(shortTitle, tid)};
    }
    if (!tid.isEmpty()) {
        return {QStringLiteral("主贴已发送（tid: %1）").arg(tid)};
    }
    if (!shortTitle.isEmpty()) {
        return {QStringLiteral("主贴已发送：") + shortTitle};
    }
    return {QStringLiteral("主贴已发送")};
}

VizuReplyPublishService::VizuReplyPublishService(AuthSessionManager& session, AppHttpClient& client,
                                                 std::optional<QString> quotedReplyId,
                                                 const QString& threadId)
    : m_session(session)
    , m_client(client)
    , m_bootstrap(client.endpoints())
    , m_quotedReplyId(quotedReplyId ? std::optional(text::trimmed(*quotedReplyId)) : std::nullopt)
    , m_threadId(text::trimmed(threadId))
{}

QCoro::Task<ComposerSubmissionReceipt>
VizuReplyPublishService::publishRichTextThread(RichTextThreadDraft, ThreadPublishOptions)
{
    throw ReplyPublishException(QStringLiteral("回复发送服务不能发送主贴。"));
    co_return ComposerSubmissionReceipt{};
}

QCoro::Task<ComposerSubmissionReceipt> VizuReplyPublishService::publishReply(ReplyDraft draft)
{
    // No quoted reply and a blank id are treated alike: both skip the digit test and send an empty
    // quoteId.
    const QString quoteId = m_quotedReplyId.value_or(QString());
    if (!text::isDigitsOnly(m_threadId) || (!quoteId.isEmpty() && !text::isDigitsOnly(quoteId))) {
        failReply(QStringLiteral("当前回复缺少 tid，暂时无法发送。"));
    }
    const QString content = text::trimmed(draft.submitContent.value_or(QString()));
    if (content.isEmpty()) {
        failReply(QStringLiteral("当前回复缺少发送内容。"));
    }
    std::optional<ComposerAttachment> video;
    // Every video is checked, even after the first has been chosen, though only the first is sent.
    // With one uploaded and one failed video the reply is refused. Attachments of other types are
    // passed over.
    for (const ComposerAttachment& attachment : std::as_const(draft.attachments)) {
        if (attachment.type != ComposerAttachmentType::video) {
            continue;
        }
        if (attachment.uploadState == ComposerUploadState::failed) {
            failReply(QStringLiteral("视频附件上传失败，请移除后重试。"));
        }
        if (attachment.uploadState != ComposerUploadState::uploaded) {
            failReply(QStringLiteral("视频附件仍在上传，请稍候再发。"));
        }
        // A video that gets past this has a remoteUrl, which the body below dereferences without
        // testing again.
        if (!text::trimOrAbsent(attachment.remoteUrl)) {
            failReply(QStringLiteral("视频附件还未生成可用地址，请稍候再试。"));
        }
        if (!video) {
            video = attachment;
        }
    }

    const ForumEndpoints& endpoints = m_client.endpoints();
    const QUrl url =
        endpoints.url(endpoints.forumWebHost, QStringLiteral("/pcmapi/pc/bbs/v1/createReply"));
    WriteRequestContext::Messages messages;
    messages.missingCookie = QStringLiteral("当前登录态缺少回复所需 Cookie。");
    auto preparing = WriteRequestContext::prepare(
        m_session, m_bootstrap, url, messages, [](const QString& message) { failReply(message); });
    const WriteRequestContext context = co_await std::move(preparing);
    // Needs the cookies from the context and must finish before the write: a video over the limit
    // throws here, and no reply is sent.
    if (video) {
        auto checking = ensureVideoWithinUploadLimit(*video, context.cookieHeader);
        co_await std::move(checking);
    }

    const QUrl referer =
        endpoints.url(endpoints.forumWebHost,
                      QStringLiteral("/reply/788/") + m_threadId + QStringLiteral("?quoteId="));
    // Unlike the thread body, which sends topicId as a number, all values here are strings.
    const Json body{
        {"topicId", "788"},
        {"videoCover", ""},
        {"videoUrl", video ? json::toStd(text::trimmed(*video->remoteUrl)) : std::string()},
        {"videoSource", ""},
        {"content", json::toStd(content)},
        {"shumeiId", ""},
        {"deviceid", ""},
        {"quoteId", json::toStd(quoteId)},
        {"tid", json::toStd(m_threadId)},
    };
    auto sending =
        m_client.send(jsonWrite(url, body, context.jsonWriteHeaders(endpoints, referer)));
    const HttpResponse response = co_await std::move(sending);
    co_return readAnswer(response);
}

ComposerSubmissionReceipt VizuReplyPublishService::readAnswer(const HttpResponse& response)
{
    if (response.statusCode != 200) {
        failReply(QStringLiteral("回复发送失败（%1）。").arg(response.statusCode));
    }
    const std::optional<Json> answer = jsonObject(response.body);
    if (!answer) {
        failReply(QStringLiteral("回复发送失败，服务端返回格式不正确。"));
    }
    const Json& data = json::member(*answer, "data");
    // Success takes both code 1 and a data object. When either is missing, the msg decides the
    // text of the failure.
    if (!codeIsOne(*answer) || !data.is_object()) {
        const std::optional<QString> msg = textMember(*answer, "msg");
        if (!msg) {
            failReply(QStringLiteral("回复发送失败，服务端未返回成功结果。"));
        }
        if (msg->isEmpty()) {
            failReply(QStringLiteral("回复发送失败。"));
        }
        failReply(*msg);
    }
    // The reply is stored: a toast that is not text is passed over, never a failure.
    if (const std::optional<QString> toast = textMember(data, "toastMsg");
        toast && !toast->isEmpty()) {
        return {*toast};
    }
    // The pid is a fallback for the receipt, read when there is no usable toast.
    const QString pid = textFormMember(data, "pid").value_or(QString());
    return {pid.isEmpty() ? QStringLiteral("回复已发送")
                          : QStringLiteral("回复已发送（pid: %1）").arg(pid)};
}

// Both parameters are references held across a suspension. That works because publishReply awaits
// the task while its own frame keeps the video and the context; a task left running after the
// caller ends would read dead objects.
QCoro::Task<> VizuReplyPublishService::ensureVideoWithinUploadLimit(const ComposerAttachment& video,
                                                                    const QString& cookieHeader)
{
    // Built on first use and kept for the life of the service, so a later change of the API path
    // is not picked up by this instance.
    if (!m_checkUploadLimitUrl) {
        m_checkUploadLimitUrl =
            QUrl(m_client.apiConfig().apiPath(QStringLiteral("video/v1/checkUploadLimit")));
    }
    auto fetching = m_client.get(
        *m_checkUploadLimitUrl,
        HttpHeaders{
            {QByteArrayLiteral("accept"), QByteArrayLiteral("application/json, text/plain, */*")},
            {QByteArrayLiteral("cookie"), cookieHeader.toUtf8()},
            {QByteArrayLiteral("user-agent"), AuthInterceptor::userAgent},
        });
    const HttpResponse response = co_await std::move(fetching);
    checkVideoWithinLimit(video, readUploadLimit(response));
}

VizuReplyPublishService::VideoUploadLimit
VizuReplyPublishService::readUploadLimit(const HttpResponse& response)
{
    if (response.statusCode != 200) {
        failReply(QStringLiteral("视频发送限制检查失败（%1）。").arg(response.statusCode));
    }
    const QString badFormat = QStringLiteral("视频发送限制检查失败，服务端返回格式不正确。");
    const std::optional<Json> answer = jsonObject(response.body);
    if (!answer) {
        failReply(badFormat);
    }
    const bool codeOne = codeIsOne(*answer);
    const bool success = model_parsing::parseBool(json::member(*answer, "success"), codeOne);
    // Both must hold: a success flag cannot make up for another code, and code 1 does not help
    // when success reads as false.
    if (!success || !codeOne) {
        const QString msg = text::trimmed(model_parsing::parseString(json::member(*answer, "msg")));
        failReply(msg.isEmpty() ? QStringLiteral("视频发送限制检查失败。") : msg);
    }
    const Json& data = json::member(*answer, "data");
    if (!data.is_object()) {
        failReply(badFormat);
    }
    const std::optional<qint64> timeMax =
        model_parsing::parseNullableInt(json::member(data, "video_time_max"));
    const std::optional<qint64> sizeMax =
        model_parsing::parseNullableInt(json::member(data, "upload_video_max"));
    // Zero, negative and unreadable maxima are refused here, so the comparisons in
    // checkVideoWithinLimit can rely on positive numbers.
    if (!timeMax || *timeMax <= 0 || !sizeMax || *sizeMax <= 0) {
        failReply(QStringLiteral("视频发送限制检查失败，服务端返回内容不完整。"));
    }
    // The values are matched to the struct by position. Exchanging its two qint64 fields would
    // still compile and would swap seconds with megabytes.
    return {*timeMax, model_parsing::parseBool(json::member(data, "upload_privilege")), *sizeMax};
}

void VizuReplyPublishService::checkVideoWithinLimit(const ComposerAttachment& video,
                                                    const VideoUploadLimit& limit)
{
    if (!limit.uploadPrivilege) {
        failReply(QStringLiteral("当前账号暂无视频上传权限。"));
    }
    if (!video.duration || video.duration->count() <= 0) {
        failReply(ThreadVideoUploadService::missingDurationMessage);
    }
    // The duration is in milliseconds and divided as a double to keep the fraction. With a maximum
    // of 60, 60000 ms passes and 60001 ms fails, while whole-number division would let 60999 ms
    // through.
    const double seconds = double(video.duration->count()) / 1000.0;
    if (seconds > double(limit.videoTimeMaxSeconds)) {
        failReply(QStringLiteral("当前视频时长不能超过 %1 秒。").arg(limit.videoTimeMaxSeconds));
    }
    std::optional<qint64> bytes;
    // A recorded size of 0 or less counts as unknown, and the local file is measured instead. A
    // path that cannot be opened, a directory or an empty file leaves the size unknown, and the
    // reply is refused.
    if (video.bytes && *video.bytes > 0) {
        bytes = video.bytes;
    } else if (const std::optional<QString> path =
                   composerLocalFiles().openablePath(video.localPath.value_or(QString()))) {
        const QFileInfo file(*path);
        if (file.isFile() && file.size() > 0) {
            bytes = file.size();
        }
    }
    if (!bytes) {
        failReply(QStringLiteral("当前视频缺少大小信息，无法校验发送限制，请重新选择视频后再试。"));
    }
    // A maximum of 100 allows 104857600 bytes and refuses one more. The division in the test below
    // must stay the first operand: it admits maxima up to 8796093022207, beyond which the
    // multiplication would overflow.
    constexpr qint64 megabyte = 1'048'576;
    // A maximum too large to count in bytes holds every file.
    if (limit.uploadVideoMaxMegabytes <= std::numeric_limits<qint64>::max() / megabyte &&
        *bytes > limit.uploadVideoMaxMegabytes * megabyte) {
        failReply(
            QStringLiteral("当前视频大小不能超过 %1 MB。").arg(limit.uploadVideoMaxMegabytes));
    }
}

QString thread_publish_service::formatReplySubmitContent(const QString& html)
{
    // Needed ahead of the export, whose fallback for a blank result would hand white space back
    // instead of an empty string.
    if (text::trimmed(html).isEmpty()) {
        return {};
    }
    try {
        const auto document = HtmlExportService().normalizeRichTextHtml(html);
        QString exported =
            ContentExportService().exportDocument(document, ContentExportService::replyOptions());
        // Blankness is judged on a trimmed copy, but the text is returned with its own white
        // space.
        return text::trimmed(exported).isEmpty() ? html : exported;
    } catch (const std::exception&) {
        return html;
    }
}
