/*
 * Turns a local picture into an attachment with a remote address by posting the file to the forum
 * as a multipart form. The upload checks the attachment and its file, works out the target and the
 * referer, obtains cookies and token through the write context, and then sends the file between a
 * prepared head and tail. The answer has to be a JSON array of addresses, and the first goes into
 * the returned copy of the attachment. Failed checks throw with a message for the user, except
 * that a 200 answer in a bad encoding raises a plain runtime error.
 */
#include "services/composer/composer_image_upload_service.h"

#include "auth/auth_session_manager.h"
#include "models/post/post_image_urls.h"
#include "network/app_http_client.h"
#include "network/auth_interceptor.h"
#include "platform/composer_local_files.h"
#include "services/composer/write_request_context.h"
#include "utils/json.h"
#include "utils/text_rules.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringDecoder>

#include <stdexcept>

namespace {

const QString kNotConfigured = QStringLiteral("图片上传服务未配置。");
const QString kBadFormat = QStringLiteral("图片上传返回结果格式不正确。");

[[noreturn]] void fail(const QString& message)
{
    throw ComposerImageUploadException(message);
}

// Works on a copy, so fields not set here, such as the label and the local path, carry over. The
// signed address and the error text are cleared because they belong to an earlier state of the
// attachment.
ComposerAttachment uploaded(const ComposerAttachment& attachment, const QString& remoteUrl)
{
    ComposerAttachment result = attachment;
    result.uploadState = ComposerUploadState::uploaded;
    result.remoteUrl = remoteUrl;
    result.signedRemoteUrl.reset();
    result.progress = 1.0;
    result.errorMessage.reset();
    return result;
}

std::optional<QString> trimmedOrNone(const std::optional<QString>& value)
{
    return text::trimOrAbsent(value);
}

} // namespace

QCoro::Task<ComposerAttachment> NoopComposerImageUploadService::uploadImage(ComposerAttachment)
{
    throw ComposerImageUploadException(kNotConfigured);
    // Never reached, but its presence makes the function a coroutine: the exception is stored in
    // the task and appears when that is awaited, not at the call.
    co_return ComposerAttachment{};
}

// The session, the client and the file access are kept by reference, so they must outlive this
// service and any upload it is still running.
VizuComposerImageUploadService::VizuComposerImageUploadService(AuthSessionManager& session,
                                                               AppHttpClient& client,
                                                               Options options,
                                                               const ComposerLocalFiles& files)
    : m_session(session)
    , m_client(client)
    , m_files(files)
    , m_bootstrap(client.endpoints())
    , m_replyThreadId(trimmedOrNone(options.replyThreadId))
    , m_createThreadTopicId(trimmedOrNone(options.createThreadTopicId))
{}

VizuComposerImageUploadService::VizuComposerImageUploadService(AuthSessionManager& session,
                                                               AppHttpClient& client,
                                                               Options options)
    : VizuComposerImageUploadService(session, client, std::move(options), composerLocalFiles())
{}

QUrl VizuComposerImageUploadService::uploadUrl() const
{
    const ForumEndpoints& endpoints = m_client.endpoints();
    return endpoints.url(endpoints.forumWebHost, QStringLiteral("/postnew/multiUpload"));
}

// A reply id takes precedence over a topic id. Reply 12345 gives the path
// /reply/788/12345?quoteId= and topic 788 gives /newpost/788. The ids are joined into the path
// unescaped, so the digits test keeps slashes and query signs out of it.
QUrl VizuComposerImageUploadService::uploadReferer() const
{
    const ForumEndpoints& endpoints = m_client.endpoints();
    if (m_replyThreadId) {
        if (!text::isDigitsOnly(*m_replyThreadId)) {
            fail(QStringLiteral("当前回复缺少 tid，暂时无法发送。"));
        }
        return endpoints.url(endpoints.forumWebHost, QStringLiteral("/reply/788/") +
                                                         *m_replyThreadId +
                                                         QStringLiteral("?quoteId="));
    }
    if (m_createThreadTopicId && text::isDigitsOnly(*m_createThreadTopicId)) {
        return endpoints.url(endpoints.forumWebHost,
                             QStringLiteral("/newpost/") + *m_createThreadTopicId);
    }
    return endpoints.url(endpoints.forumWebHost, QStringLiteral("/"));
}

// Only the name decides; the file's bytes are not looked at. Because of the trimming and
// lower-casing, "Photo.JPG " gives image/jpeg, while "photo" without an ending gives image/png.
QByteArray VizuComposerImageUploadService::contentTypeFor(const QString& fileName)
{
    const QString name = text::trimmed(fileName).toLower();
    if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".jpeg"))) {
        return QByteArrayLiteral("image/jpeg");
    }
    if (name.endsWith(QLatin1String(".gif"))) {
        return QByteArrayLiteral("image/gif");
    }
    if (name.endsWith(QLatin1String(".webp"))) {
        return QByteArrayLiteral("image/webp");
    }
    if (name.endsWith(QLatin1String(".bmp"))) {
        return QByteArrayLiteral("image/bmp");
    }
    return QByteArrayLiteral("image/png");
}

QByteArray VizuComposerImageUploadService::escapePartHeaderValue(const QString& value)
{
    QString clean = value;
    for (QChar& c : clean) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            c = QLatin1Char('_');
        }
    }
    // Backslashes have to be doubled before quotes are escaped. In the reverse order the backslash
    // added in front of a quote would itself be doubled, and the quote would end the header value
    // early.
    clean.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    clean.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return clean.toUtf8();
}

// The blank line at the end of the head separates the part's headers from the file's bytes. The
// line break that opens the tail belongs to the delimiter, not to the file, and the closing dashes
// end the whole form, so a frame fits exactly one part.
VizuComposerImageUploadService::MultipartFrame
VizuComposerImageUploadService::multipartFrame(const QByteArray& boundary, const QString& fieldName,
                                               const QString& fileName,
                                               const QByteArray& contentType)
{
    MultipartFrame frame;
    frame.head = "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"" +
                 escapePartHeaderValue(fieldName) + "\"; filename=\"" +
                 escapePartHeaderValue(fileName) + "\"\r\n" + "Content-Type: " + contentType +
                 "\r\n\r\n";
    frame.tail = "\r\n--" + boundary + "--\r\n";
    return frame;
}

QString VizuComposerImageUploadService::readAnswer(const ComposerImageUploadHttpResponse& response)
{
    if (response.statusCode != 200) {
        fail(QStringLiteral("图片上传失败（%1）。").arg(response.statusCode));
    }
    const Json answer = json::tryParse(response.body.toUtf8());
    if (answer.is_discarded() || !answer.is_array()) {
        fail(kBadFormat);
    }
    // Every entry is checked although only the first is returned: an array of one good address and
    // the number 5 fails as a whole. An empty array leaves this unset and fails after the loop.
    std::optional<QString> first;
    for (const Json& item : answer) {
        if (!item.is_string()) {
            fail(kBadFormat);
        }
        // An address without a scheme ("//host/...") is the forum's https address.
        const QString url =
            normalizePostImageUrl(json::toQString(item.get<std::string>())).value_or(QString());
        if (url.isEmpty()) {
            fail(QStringLiteral("图片上传返回了空地址。"));
        }
        if (!first) {
            first = url;
        }
    }
    if (!first) {
        fail(QStringLiteral("图片上传未返回可用地址。"));
    }
    return *first;
}

QCoro::Task<ComposerAttachment>
VizuComposerImageUploadService::uploadImage(ComposerAttachment attachment)
{
    if (attachment.type != ComposerAttachmentType::image) {
        fail(QStringLiteral("当前附件不是图片，无法上传。"));
    }
    // An attachment that already has a remote address is answered as uploaded without a request,
    // so a repeated call does not send the file again.
    if (const std::optional<QString> remote = text::trimOrAbsent(attachment.remoteUrl)) {
        co_return uploaded(attachment, *remote);
    }
    const QString localPath = text::trimmed(attachment.localPath.value_or(QString()));
    if (localPath.isEmpty()) {
        fail(QStringLiteral("当前图片缺少本地路径，无法上传。"));
    }
    // With no openable path the file info is built from an empty string; the check below tests the
    // path itself too, which is what allows *path to be read later.
    const std::optional<QString> path = m_files.openablePath(localPath);
    const QFileInfo file(path.value_or(QString()));
    if (!path || !file.isFile()) {
        fail(QStringLiteral("当前图片文件不存在，无法上传。"));
    }
    if (file.size() == 0) {
        fail(QStringLiteral("当前图片文件为空，无法上传。"));
    }
    // The name falls back from the file's own to the label and then to a fixed one. The content
    // type follows from whichever is chosen, so the fixed name is sent as image/png.
    QString fileName = text::trimmed(file.fileName());
    if (fileName.isEmpty()) {
        fileName = text::trimmed(attachment.label);
    }
    if (fileName.isEmpty()) {
        fileName = QStringLiteral("reply-image.png");
    }
    // Worked out before the first await, so a reply id that is not digits fails before cookies are
    // prepared or anything is sent.
    const QUrl referer = uploadReferer();
    const QUrl url = uploadUrl();

    WriteRequestContext::Messages messages;
    messages.missingCookie = QStringLiteral("当前登录态缺少上传图片所需 Cookie。");
    auto preparing = WriteRequestContext::prepare(m_session, m_bootstrap, url, messages,
                                                  [](const QString& message) { fail(message); });
    const WriteRequestContext context = co_await std::move(preparing);

    const ForumEndpoints& endpoints = m_client.endpoints();
    // The same boundary goes into the frame and into the content-type header; if the two differed,
    // the receiver could not find the part.
    const QByteArray boundary =
        "----PelorandBoundary" +
        QByteArray::number(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000);
    const MultipartFrame frame =
        multipartFrame(boundary, fileName, fileName, contentTypeFor(fileName));
    HttpRequest request = HttpRequest::post(
        url, frame.head, "multipart/form-data; boundary=" + boundary,
        HttpHeaders{
            {QByteArrayLiteral("accept"), QByteArrayLiteral("*/*")},
            {QByteArrayLiteral("cookie"), context.cookieHeader.toUtf8()},
            {QByteArrayLiteral("origin"), endpoints.origin(endpoints.forumWebHost).toUtf8()},
            {QByteArrayLiteral("referer"), referer.toEncoded()},
            {QByteArrayLiteral("user-agent"), AuthInterceptor::userAgent},
            {QByteArrayLiteral("x-csrf-token"), context.csrfToken.toUtf8()},
        });
    // The request body set above is only the head. The file and then the tail follow it, and the
    // form is complete only in that order.
    request.bodyFile = *path;
    request.bodyAfterFile = frame.tail;
    // The caller's headers are all there is: the session's cookies are not added again.
    request.withSession = false;
    request.deadlineMs = HttpRequest::noDeadline;
    request.maxBodyBytes = maxAnswerBytes;
    auto sending = m_client.send(std::move(request));
    const HttpResponse response = co_await std::move(sending);

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in the conversion to QString on this line, so hasError can be asked
    // only afterwards. Another status than 200 skips the encoding check and is reported by its
    // code, however garbled its body is.
    ComposerImageUploadHttpResponse answer{response.statusCode, decoder.decode(response.body)};
    if (response.statusCode == 200 && decoder.hasError()) {
        throw std::runtime_error("The upload answer is not UTF-8.");
    }
    co_return uploaded(attachment, readAnswer(answer));
}
