/*
 * Brings a video attachment to an uploaded state with a remote address. runUpload() hashes the
 * file, asks the signing service for credentials by that hash, puts the file into object storage,
 * reports the hash and asks again if no address came back; an address in an answer ends the
 * sequence early. The coroutines share one Context through a shared_ptr, so a running upload does
 * not need the service object. RunningUpload registers the attachment id there, cancelUpload()
 * marks it, and checkCancelled() between the steps turns the mark into an exception.
 */
#include "services/composer/vizu_thread_video_upload_service.h"

#include "auth/auth_session_manager.h"
#include "network/app_http_client.h"
#include "network/auth_interceptor.h"
#include "platform/composer_local_files.h"
#include "services/composer/composer_video_picker_service.h"
#include "services/composer/video_upload_answers.h"
#include "services/composer/video_upload_config_service.h"
#include "services/composer/video_upload_signing.h"
#include "services/composer/write_request_context.h"
#include "utils/clock.h"
#include "utils/text_rules.h"

#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

namespace signing = videoUploadSigning;
namespace answers = videoUploadAnswers;

// The state shared by the service and its coroutines. Only the picker is kept alive from here; the
// objects held by reference must outlive every upload still running.
struct VizuThreadVideoUploadService::Context {
    AuthSessionManager& session;
    AppHttpClient& client;
    VideoUploadConfigService& configs;
    std::shared_ptr<ComposerVideoPickerService> picker;
    const Clock& clock;
    const ComposerLocalFiles& files;
    // Uploads under way (how many for each attachment id) and those called off.
    QHash<QString, int> running;
    QSet<QString> cancelled;
};

namespace {

using Context = VizuThreadVideoUploadService::Context;

const QByteArray kJsonAccept = QByteArrayLiteral("application/json, text/plain, */*");

// Being noreturn, it lets the code after a failed check rely on the checked value, as runUpload()
// does before it dereferences the credentials.
[[noreturn]] void fail(const QString& message)
{
    throw ThreadVideoUploadException(message);
}

// Called after every wait: an upload called off ends there.
void checkCancelled(const Context& context, const QString& id)
{
    if (context.cancelled.contains(id)) {
        throw ThreadVideoUploadCanceledException();
    }
}

// Takes the upload off the running list when it ends, however it ends.
struct RunningUpload {
    // An own share of the Context, so the destructor can still reach the tables when the service
    // is already gone.
    std::shared_ptr<Context> context;
    QString id;

    RunningUpload(std::shared_ptr<Context> ctx, QString attachmentId)
        : context(std::move(ctx))
        , id(std::move(attachmentId))
    {
        // A new id starts at 0 and becomes 1 here. Counting, rather than keeping a set, lets a
        // pick and an upload of the same attachment overlap.
        ++context->running[id];
    }
    ~RunningUpload()
    {
        const auto found = context->running.find(id);
        // With two runs of one id, the first to end lowers the count from 2 to 1 and the cancel
        // mark stays for the other. The last one lowers it to 0 and removes both entries, so a
        // later upload with the same id does not start out cancelled.
        if (found != context->running.end() && --found.value() <= 0) {
            context->running.erase(found);
            context->cancelled.remove(id);
        }
    }
    // A copy would count down a second time for a single count up.
    RunningUpload(const RunningUpload&) = delete;
    RunningUpload& operator=(const RunningUpload&) = delete;
};

// exists stays false when the path is no regular file or cannot be opened; a read that breaks off
// is thrown instead.
struct FileDigest {
    bool exists = false;
    qint64 size = 0;
    QString md5;
};

// The MD5 of the whole file, read in pieces on a worker thread.
QCoro::Task<FileDigest> hashFile(QString path)
{
    // The worker gets its own copy of the path and touches nothing of the Context, whose tables
    // have no lock.
    auto hashing = QtConcurrent::run([path]() -> FileDigest {
        FileDigest digest;
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            return digest;
        }
        digest.exists = true;
        QCryptographicHash hash(QCryptographicHash::Md5);
        // Thrown instead of returned, so that a digest over part of the file is not taken for the
        // file's hash.
        if (!hash.addData(&file)) {
            throw std::runtime_error("The video file could not be read.");
        }
        digest.size = file.size();
        digest.md5 = QString::fromLatin1(hash.result().toHex());
        return digest;
    });
    co_return co_await hashing;
}

// The headers of the signing service and forum requests; fails without a login cookie.
HttpHeaders authenticatedHeaders(const Context& context, const QUrl& url,
                                 const std::optional<QUrl>& referer, bool withToken)
{
    // The cookies are asked for by the address being called, and a header of blanks counts as no
    // login.
    const QString cookie = text::trimmed(context.session.getCookieHeaderForUriSync(url));
    if (cookie.isEmpty()) {
        fail(QStringLiteral("当前登录态缺少视频上传所需 Cookie。"));
    }
    HttpHeaders headers{{QByteArrayLiteral("accept"), kJsonAccept},
                        {QByteArrayLiteral("user-agent"), AuthInterceptor::userAgent},
                        {QByteArrayLiteral("cookie"), cookie.toUtf8()}};
    if (referer) {
        headers.append(QByteArrayLiteral("referer"), referer->toEncoded());
    }
    if (withToken) {
        // A cookie header without the token is no error: the request then goes out without
        // x-csrf-token.
        if (const auto token = WriteRequestContext::extractCookieValueFromHeader(cookie)) {
            headers.append(QByteArrayLiteral("x-csrf-token"), token->toUtf8());
        }
    }
    return headers;
}

// The referer of the status report and the preview request. The credentials request uses the page
// recorded in the configuration instead.
QUrl newPostPage(const Context& context)
{
    const ForumEndpoints& endpoints = context.client.endpoints();
    return endpoints.url(endpoints.forumWebHost, QStringLiteral("/newpost/788"));
}

// Sends a request whose address holds a signature; a transport failure's text names the
// address without its query.
QCoro::Task<HttpResponse> sendSigned(AppHttpClient& client, HttpRequest request)
{
    // Copied before the request is moved into the client, because the handler below still needs
    // the address.
    const QUrl url = request.url;
    try {
        auto sending = client.send(std::move(request));
        // Awaited inside the try block: returning the task unawaited would let its failure pass
        // the handlers by.
        co_return co_await std::move(sending);
    } catch (const HttpTimeoutException&) {
        // A timeout keeps its own type on the way out; the handler below builds a new
        // HttpTransportException.
        throw;
    } catch (const HttpTransportException& error) {
        QString message = QString::fromUtf8(error.what());
        // The message may hold the address in its encoded or its readable form, so both are
        // replaced by the address cut before the "?".
        message.replace(url.toString(QUrl::FullyEncoded), url.toString(QUrl::RemoveQuery));
        message.replace(url.toString(), url.toString(QUrl::RemoveQuery));
        throw HttpTransportException(message);
    }
}

QCoro::Task<HssCredentialsPayload> requestCredentials(std::shared_ptr<Context> context,
                                                      QUrl credentialsUri, VideoUploadConfig config,
                                                      QString extension, QString fileHash)
{
    // Filled by position in the order the struct declares. All members are strings, so a swapped
    // pair would compile and only break the signature. The timestamp is taken at each call, so a
    // retry signs a new one.
    signing::CredentialsParameters parameters{config.action,
                                              config.appId,
                                              extension,
                                              fileHash,
                                              config.module,
                                              config.path,
                                              QString::number(context->clock.nowMs())};
    QUrl url = credentialsUri;
    // The query is already encoded and contains the signature. Strict mode takes it as encoded
    // text and does not try to repair it.
    url.setQuery(QString::fromLatin1(signing::credentialsQuery(config.sk, parameters)),
                 QUrl::StrictMode);
    const QUrl referer(config.sourcePageUrl, QUrl::StrictMode);
    // A page address that does not parse or has no scheme only costs the referer header, not the
    // request.
    const bool refererParses = referer.isValid() && !referer.scheme().isEmpty();
    HttpRequest request = HttpRequest::get(
        url, authenticatedHeaders(*context, url,
                                  refererParses ? std::optional(referer) : std::nullopt, false));
    request.maxBodyBytes = VizuThreadVideoUploadService::maxAnswerBytes;
    auto sending = sendSigned(context->client, std::move(request));
    const HttpResponse response = co_await std::move(sending);
    // The status goes along with the body, so refusals are told apart in the reader, which is
    // where a stale signature becomes its own exception.
    co_return answers::readCredentials(response.statusCode, response.body);
}

QCoro::Task<HssCredentialsPayload>
requestCredentialsWithRefresh(std::shared_ptr<Context> context, QUrl credentialsUri,
                              VideoUploadConfig config, QString extension, QString hash, QString id)
{
    // C++ does not allow co_await inside a catch handler, so the handler only records the case and
    // the refresh follows after it.
    bool stale = false;
    try {
        auto requesting = requestCredentials(context, credentialsUri, config, extension, hash);
        co_return co_await std::move(requesting);
    } catch (const InvalidVideoUploadSignatureException&) {
        stale = true;
    }
    Q_ASSERT(stale);
    checkCancelled(*context, id);
    // refresh() and not getConfig(): the cached configuration may still be within its interval
    // although its signature was just refused.
    auto refreshing = context->configs.refresh();
    const VideoUploadConfig fresh = co_await std::move(refreshing);
    checkCancelled(*context, id);
    // Outside the try block, so a second refusal reaches the caller and one call refreshes at most
    // once.
    auto retrying = requestCredentials(context, credentialsUri, fresh, extension, hash);
    co_return co_await std::move(retrying);
}

// The bucket's address of the object; the parts must be DNS labels.
QUrl objectStorageUrl(const Context& context, const HssTemporaryCredentials& credentials)
{
    // Both values come from an answer and become part of the host name; a dot, slash or "@" in one
    // of them would lead to a different host. The check also leaves only ASCII, so toLatin1()
    // below loses nothing.
    if (!signing::isDnsLabel(credentials.bucket) || !signing::isDnsLabel(credentials.region)) {
        fail(answers::kCredentialsBadFormat);
    }
    const ForumEndpoints& endpoints = context.client.endpoints();
    // Bucket "b1" and region "r1" give a host starting with "b1.r1." before the storage domain.
    // The key is encoded already, hence fromEncoded() below.
    const QByteArray url = endpoints.scheme.toLatin1() + "://" + credentials.bucket.toLatin1() +
                           '.' + credentials.region.toLatin1() + '.' +
                           endpoints.objectStorageDomain.toUtf8() +
                           signing::objectKeyPath(credentials.objectKey);
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

QCoro::Task<> putObject(std::shared_ptr<Context> context, HssTemporaryCredentials credentials,
                        QString path, QString contentType)
{
    const QUrl url = objectStorageUrl(*context, credentials);
    // Formatted once and used in both the signed text and the date header: formatting it twice
    // could straddle a second and make the two differ.
    const QString date = signing::httpDate(context->clock.now());
    // Content type, date and token must be the same strings as in the headers below, since the
    // storage recomputes the signature from what it receives.
    const QString signature = signing::objectPutSignature(
        credentials.secretKey,
        signing::objectPutStringToSign(contentType, date, credentials.token, credentials.bucket,
                                       credentials.objectKey));
    HttpRequest request;
    request.method = QByteArrayLiteral("PUT");
    request.url = url;
    request.headers = HttpHeaders{
        {QByteArrayLiteral("accept"), QByteArrayLiteral("*/*")},
        {QByteArrayLiteral("authorization"),
         QByteArrayLiteral("OSS ") + credentials.accessKey.toUtf8() + ':' + signature.toLatin1()},
        {QByteArrayLiteral("content-type"), contentType.toUtf8()},
        {QByteArrayLiteral("date"), date.toLatin1()},
        {QByteArrayLiteral("x-oss-security-token"), credentials.token.toUtf8()},
        {QByteArrayLiteral("user-agent"), AuthInterceptor::userAgent},
    };
    request.bodyFile = path;
    // The bucket is no forum host: the login stays off it.
    request.withSession = false;
    // A large video takes minutes; only a transfer that stops moving ends it.
    request.deadlineMs = HttpRequest::noDeadline;
    request.maxBodyBytes = VizuThreadVideoUploadService::maxAnswerBytes;
    auto sending = context->client.send(std::move(request));
    const HttpResponse response = co_await std::move(sending);
    // No other status counts as stored; even a 204 ends in the failure below.
    if (response.statusCode == 200 || response.statusCode == 201) {
        co_return;
    }
    // The storage's answer can echo the signed text with the token and the access key: only
    // its error code is shown and logged.
    const auto code = answers::objectStorageErrorCode(response.body);
    qWarning().noquote() << "Failed to put the video into object storage: status"
                         << response.statusCode << "code" << code.value_or(QStringLiteral("none"));
    fail(code ? QStringLiteral("视频文件上传失败（%1）：").arg(response.statusCode) + *code
              : QStringLiteral("视频文件上传失败（%1）。").arg(response.statusCode));
}

// Runs after the file has been put. An empty result means that the answer named no address yet,
// and runUpload() then asks for credentials a second time.
QCoro::Task<std::optional<QString>> reportUploadStatus(std::shared_ptr<Context> context, QUrl url,
                                                       QString fileHash)
{
    Json body = Json::object();
    body["fileHash"] = fileHash.toStdString();
    HttpRequest request = HttpRequest::post(
        url, json::dump(body), QByteArrayLiteral("application/json;charset=UTF-8"),
        authenticatedHeaders(*context, url, newPostPage(*context), false));
    request.maxBodyBytes = VizuThreadVideoUploadService::maxAnswerBytes;
    auto sending = context->client.send(std::move(request));
    const HttpResponse response = co_await std::move(sending);
    co_return answers::readUploadStatus(response.statusCode, response.body);
}

// The forum's signed preview address of the video, or none; never fails.
QCoro::Task<std::optional<QString>> resolveSignedUrl(std::shared_ptr<Context> context,
                                                     QUrl videoAuthUri, QString remoteUrl)
{
    const QString trimmedUrl = text::trimmed(remoteUrl);
    const QUrl parsed(trimmedUrl, QUrl::StrictMode);
    // A blank or unparsable address yields no preview and sends no request.
    if (trimmedUrl.isEmpty() || !parsed.isValid()) {
        co_return std::nullopt;
    }
    // An address that already carries auth_key is signed, so it is returned without asking the
    // forum.
    if (QUrlQuery(parsed).hasQueryItem(QStringLiteral("auth_key"))) {
        co_return trimmedUrl;
    }
    try {
        QUrl url = videoAuthUri;
        // The video address travels as one value, so its own separators must be escaped:
        // "a?b=1&c=2" becomes "a%3Fb%3D1%26c%3D2".
        url.setQuery(QString::fromLatin1(signing::encodeQuery(
                         {{QStringLiteral("url"), trimmedUrl},
                          {QStringLiteral("h5Nosign"), QStringLiteral("1")},
                          {QStringLiteral("scene"), QStringLiteral("pcpreview")}})),
                     QUrl::StrictMode);
        // Building the headers throws without a login cookie. Inside the try block this costs only
        // the preview, not the finished upload.
        HttpRequest request =
            HttpRequest::get(url, authenticatedHeaders(*context, url, newPostPage(*context), true));
        request.maxBodyBytes = VizuThreadVideoUploadService::maxAnswerBytes;
        auto sending = context->client.send(std::move(request));
        const HttpResponse response = co_await std::move(sending);
        co_return answers::readVideoAuth(response.statusCode, response.body);
    } catch (const std::exception& error) {
        // The text is cut at its first "?", which keeps the query of an address in the message out
        // of the log.
        qWarning().noquote() << "Failed to sign the video preview address:"
                             << QString::fromUtf8(error.what()).section(QLatin1Char('?'), 0, 0);
    }
    co_return std::nullopt;
}

// Each successful path of runUpload() ends here, whether the address was known before or came from
// an answer.
QCoro::Task<ComposerAttachment> buildUploaded(std::shared_ptr<Context> context, QUrl videoAuthUri,
                                              ComposerAttachment attachment, QString remoteUrl)
{
    const QString remote = text::trimmed(remoteUrl);
    std::optional<QString> signedUrl;
    const QString earlierSigned = text::trimmed(attachment.signedRemoteUrl.value_or(QString()));
    // An earlier signed address is reused only if it belongs to the same remote address; this
    // saves a request when a finished attachment is uploaded again.
    if (text::trimmed(attachment.remoteUrl.value_or(QString())) == remote &&
        !earlierSigned.isEmpty()) {
        signedUrl = attachment.signedRemoteUrl;
    } else {
        auto signing = resolveSignedUrl(context, videoAuthUri, remote);
        signedUrl = co_await std::move(signing);
    }
    ComposerAttachment uploaded = attachment;
    uploaded.uploadState = ComposerUploadState::uploaded;
    uploaded.remoteUrl = remote;
    if (signedUrl) {
        uploaded.signedRemoteUrl = signedUrl;
    }
    uploaded.progress = 1.0;
    co_return uploaded;
}

// The attachment with the file the user picks for it. A cancelled pick fails as cancelled; a
// file with no readable length is no video the forum takes: refused before it is hashed or
// sent, rather than sent with the placeholder length.
QCoro::Task<ComposerAttachment> pickFile(std::shared_ptr<Context> context,
                                         ComposerAttachment attachment)
{
    // Without a picker there is no way to get a file, so this reports the missing path just as
    // runUpload() does.
    if (!context->picker) {
        fail(QStringLiteral("当前视频缺少本地路径，无法上传。"));
    }
    const QString id = attachment.id;
    auto picking = context->picker->pickVideo();
    const std::optional<PickedComposerVideo> picked = co_await std::move(picking);
    // The dialog can stay open for long, so a cancellation made meanwhile is looked at before the
    // picked file.
    checkCancelled(*context, id);
    if (!picked) {
        throw ThreadVideoUploadCanceledException();
    }
    if (!picked->duration || picked->duration->count() <= 0) {
        fail(ThreadVideoUploadService::missingDurationMessage);
    }
    const QString name = text::trimmed(picked->name);
    // A blank name from the picker leaves the attachment's label as it was; a missing size
    // likewise keeps the earlier one.
    if (!name.isEmpty()) {
        attachment.label = name;
    }
    attachment.localPath = picked->path;
    if (picked->sizeBytes) {
        attachment.bytes = picked->sizeBytes;
    }
    attachment.duration = picked->duration;
    // Choosing the file counts as the first 12 percent; buildUploaded() sets 1.0 at the end.
    attachment.progress = 0.12;
    co_return attachment;
}

// Worked out by uploadVideo() before the coroutine is entered, so runUpload() needs nothing from
// the service object.
struct UploadAddresses {
    QUrl credentials;
    QUrl uploadStatus;
    QUrl videoAuth;
};

QCoro::Task<ComposerAttachment> runUpload(std::shared_ptr<Context> context,
                                          UploadAddresses addresses, ComposerAttachment attachment)
{
    if (attachment.type != ComposerAttachmentType::video) {
        fail(QStringLiteral("当前附件不是视频，无法上传。"));
    }
    // Kept apart because the attachment is moved into pickFile() below while the id is still
    // needed for the checks.
    const QString id = attachment.id;
    // Lives until the coroutine ends, by return or exception. cancelUpload() takes only ids
    // registered this way.
    const RunningUpload running(context, id);
    // An attachment that already has a remote address needs no file: only its preview address may
    // still have to be signed.
    if (const auto remote = text::trimOrAbsent(attachment.remoteUrl)) {
        auto finishing = buildUploaded(context, addresses.videoAuth, attachment, *remote);
        co_return co_await std::move(finishing);
    }
    if (text::trimmed(attachment.localPath.value_or(QString())).isEmpty()) {
        auto picking = pickFile(context, std::move(attachment));
        attachment = co_await std::move(picking);
    }
    // Read again, because the path may now come from the picker and could still be blank.
    const QString localPath = text::trimmed(attachment.localPath.value_or(QString()));
    if (localPath.isEmpty()) {
        fail(QStringLiteral("当前视频缺少本地路径，无法上传。"));
    }
    // From here on the opened path is used for hashing, naming and sending, not the text stored in
    // the attachment.
    const std::optional<QString> path = context->files.openablePath(localPath);
    if (!path) {
        fail(QStringLiteral("当前视频文件不存在，无法上传。"));
    }
    auto hashing = hashFile(*path);
    const FileDigest digest = co_await std::move(hashing);
    checkCancelled(*context, id);
    if (!digest.exists) {
        fail(QStringLiteral("当前视频文件不存在，无法上传。"));
    }
    // An empty file has a valid MD5 too, so it has to be refused explicitly before anything is
    // sent.
    if (digest.size == 0) {
        fail(QStringLiteral("当前视频文件为空，无法上传。"));
    }
    // The name serves only to find the extension: "Clip.MOV" gives "mov" and "video/quicktime". A
    // blank name falls back to the label, then to a fixed name; a label without a dot ends as
    // "mp4".
    QString fileName = text::trimmed(QFileInfo(*path).fileName());
    if (fileName.isEmpty()) {
        fileName = text::trimmed(attachment.label);
    }
    if (fileName.isEmpty()) {
        fileName = QStringLiteral("reply-video.mp4");
    }
    const QString extension = signing::fileExtension(fileName);
    const QString contentType = signing::contentTypeForExtension(extension);

    // Asked for only after the file has passed its checks, so a missing or empty file causes no
    // reading of the configuration.
    auto configuring = context->configs.getConfig();
    const VideoUploadConfig config = co_await std::move(configuring);
    checkCancelled(*context, id);
    auto requesting = requestCredentialsWithRefresh(context, addresses.credentials, config,
                                                    extension, digest.md5, id);
    const HssCredentialsPayload first = co_await std::move(requesting);
    checkCancelled(*context, id);
    // The service answered the hash with an address, so the file's bytes need not be sent at all.
    if (first.fileSrc) {
        auto finishing = buildUploaded(context, addresses.videoAuth, attachment, *first.fileSrc);
        co_return co_await std::move(finishing);
    }
    if (!first.credentials) {
        fail(QStringLiteral("视频上传凭证缺失，暂时无法继续上传。"));
    }
    auto putting = putObject(context, *first.credentials, *path, contentType);
    co_await std::move(putting);
    checkCancelled(*context, id);
    auto reporting = reportUploadStatus(context, addresses.uploadStatus, digest.md5);
    const std::optional<QString> reported = co_await std::move(reporting);
    checkCancelled(*context, id);
    if (reported) {
        auto finishing = buildUploaded(context, addresses.videoAuth, attachment, *reported);
        co_return co_await std::move(finishing);
    }
    // The first request may have refreshed the configuration without handing it back. The cache
    // then holds the newer one; starting from the old one would run into the same stale signature
    // again.
    const VideoUploadConfig current = context->configs.cachedConfig().value_or(config);
    // The same hash is asked for again now that the file is in storage, in the hope of an address
    // this time.
    auto requestingAgain = requestCredentialsWithRefresh(context, addresses.credentials, current,
                                                         extension, digest.md5, id);
    const HssCredentialsPayload second = co_await std::move(requestingAgain);
    checkCancelled(*context, id);
    QString remote;
    if (second.fileSrc) {
        remote = *second.fileSrc;
    } else {
        // Without new credentials, the first ones still name the object that was put. Both
        // payloads live until the coroutine ends, so the reference stays valid.
        const HssTemporaryCredentials& credentials =
            second.credentials ? *second.credentials : *first.credentials;
        const QString host = text::trimmed(current.host.value_or(QString()));
        const QString objectKey = text::trimmed(credentials.objectKey);
        // The configured host is preferred for the address; if it or the object key is blank, the
        // bucket's own address is used.
        if (!host.isEmpty() && !objectKey.isEmpty()) {
            // The host comes from the configuration and is joined into an address, so a value with
            // a port, path or user part is refused.
            if (!signing::isBareHostName(host)) {
                fail(answers::kCredentialsBadFormat);
            }
            const ForumEndpoints& endpoints = context->client.endpoints();
            // The text stays fully encoded: key "v/a b.mp4" ends the address with "/v/a%20b.mp4",
            // not with a bare space.
            remote = QUrl::fromEncoded(endpoints.scheme.toLatin1() + "://" + host.toLatin1() +
                                           signing::objectKeyPath(objectKey),
                                       QUrl::StrictMode)
                         .toString(QUrl::FullyEncoded);
        } else {
            remote = objectStorageUrl(*context, credentials).toString(QUrl::FullyEncoded);
        }
    }
    auto finishing = buildUploaded(context, addresses.videoAuth, attachment, remote);
    co_return co_await std::move(finishing);
}

} // namespace

// A null clock or files object selects the program's default. The Context is filled by position,
// and the two empty braces at the end are the running and cancelled tables.
VizuThreadVideoUploadService::VizuThreadVideoUploadService(
    AuthSessionManager& session, AppHttpClient& client, VideoUploadConfigService& configs,
    std::shared_ptr<ComposerVideoPickerService> picker, const Clock* clock,
    const ComposerLocalFiles* files)
    : m_context(std::make_shared<Context>(Context{session,
                                                  client,
                                                  configs,
                                                  std::move(picker),
                                                  clock ? *clock : Clock::system(),
                                                  files ? *files : composerLocalFiles(),
                                                  {},
                                                  {}}))
{}

// Destroying the service does not stop an upload: its coroutine holds its own share of the
// Context.
VizuThreadVideoUploadService::~VizuThreadVideoUploadService() = default;

QUrl VizuThreadVideoUploadService::credentialsUri() const
{
    const ForumEndpoints& endpoints = m_context->client.endpoints();
    return endpoints.url(endpoints.uploadSigningHost,
                         QStringLiteral("/kaleido/hss/app/file/credentials"));
}

QUrl VizuThreadVideoUploadService::uploadStatusUri() const
{
    const ForumEndpoints& endpoints = m_context->client.endpoints();
    return endpoints.url(endpoints.uploadSigningHost, QStringLiteral("/kaleido/hss/uploadStatus"));
}

// Lies on the forum's web host, unlike the two addresses above, which lie on the signing host.
QUrl VizuThreadVideoUploadService::videoAuthUri() const
{
    const ForumEndpoints& endpoints = m_context->client.endpoints();
    return endpoints.url(endpoints.forumWebHost, QStringLiteral("/pcmapi/pc/bbs/v1/video/auth"));
}

QCoro::Task<ComposerAttachment>
VizuThreadVideoUploadService::uploadVideo(ComposerAttachment attachment)
{
    // No coroutine itself: it hands on the task of runUpload(), whose parameters are all taken by
    // value, so nothing in it refers back to this object.
    return runUpload(m_context,
                     UploadAddresses{credentialsUri(), uploadStatusUri(), videoAuthUri()},
                     std::move(attachment));
}

QCoro::Task<ComposerAttachment>
VizuThreadVideoUploadService::pickVideo(ComposerAttachment attachment)
{
    // An attachment that already has a path comes back unchanged, with no dialog and no entry
    // among the running uploads.
    if (!text::trimmed(attachment.localPath.value_or(QString())).isEmpty()) {
        co_return attachment;
    }
    const std::shared_ptr<Context> context = m_context;
    // Registered before the dialog opens, so that cancelUpload() also works during the pick, and
    // before the attachment is moved away with its id.
    const RunningUpload running(context, attachment.id);
    auto picking = pickFile(context, std::move(attachment));
    co_return co_await std::move(picking);
}

void VizuThreadVideoUploadService::cancelUpload(const QString& attachmentId)
{
    // Only sets a mark: the upload ends at its next check, and a request under way is not broken
    // off here. An id that is not running is ignored, since its mark would otherwise stay and stop
    // a later upload of that attachment.
    if (m_context->running.contains(attachmentId)) {
        m_context->cancelled.insert(attachmentId);
    }
}
