/*
 * Downloads one image or video over HTTP and streams it into a newly created file. saveImage() and
 * saveVideo() differ only in the media type they hand to saveNetworkMedia(), which checks the
 * address, picks the one to request and sends it. The folder and file come into being only when a
 * 200 head arrives; the body chunks then go straight to that file. A CreatedFile owns it meanwhile
 * and deletes it unless the last step marks it kept, so the mark must follow the flush and close
 * checks.
 */
#include "services/media/media_save_service.h"

#include "network/app_http_client.h"
#include "network/local_network_address.h"
#include "network/local_network_refusal.h"
#include "platform/platform_paths.h"
#include "utils/clock.h"
#include "utils/text_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mediaSaveService {

namespace {

// A folder full of a_1 ... a_N ends the search instead of trying names for ever.
constexpr int maxNameAttempts = 10'000;

// A file, link or folder of that path is there (a dangling link counts).
bool isPathTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString httpStatusMessage(int status)
{
    return QStringLiteral("下载媒体失败（HTTP %1）。").arg(status);
}

QString folderUnavailableMessage(const QString& folder)
{
    return QStringLiteral("无法访问保存目录：") + folder;
}

QString describeMediaSaveDestination(const std::optional<QString>& folder)
{
    return text::trimOrAbsent(folder).value_or(defaultDestinationLabel);
}

std::unique_ptr<QFile> createUniqueFile(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    // Attempt 0 tries the plain name, so the last one tried ends in _9999 before the extension.
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt) {
        const QString path = dir.filePath(uniqueFileCandidate(name, attempt));
        if (isPathTaken(path)) {
            continue;
        }
        auto file = std::make_unique<QFile>(path);
        // NewOnly fails on any existing path, links included, so a name taken since the check
        // above is never overwritten or followed.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return file;
        }
        // The open failed though the path is free, so the cause is not the name (a folder without
        // write permission, say) and further names would not help.
        if (!isPathTaken(path)) {
            break;
        }
    }
    throw MediaSaveException(writeFailedMessage);
}

} // namespace mediaSaveService

using namespace mediaSaveService;

namespace {

// The file a save created; removed unless the save succeeds.
struct CreatedFile {
    std::unique_ptr<QFile> file;
    bool kept = false;

    CreatedFile() = default;
    CreatedFile(const CreatedFile&) = delete;
    CreatedFile& operator=(const CreatedFile&) = delete;
    ~CreatedFile()
    {
        // Also runs while an exception unwinds. With no file created, as after a 404, there is
        // nothing to remove.
        if (file && !kept) {
            file->close();
            file->remove();
        }
    }
};

// The client's own interceptors, after a refusal of hops into the local network.
std::unique_ptr<AppHttpClient> downloadClient(const AppHttpClient& client)
{
    std::vector<std::shared_ptr<RequestInterceptor>> interceptors{
        std::make_shared<LocalNetworkRefusal>()};
    interceptors.insert(interceptors.end(), client.interceptors().begin(),
                        client.interceptors().end());
    return std::make_unique<AppHttpClient>(client.endpoints(), std::move(interceptors));
}

} // namespace

MediaSaveService::MediaSaveService(AppHttpClient& client)
    : MediaSaveService(client, PlatformPaths::system(), Clock::system())
{}

// The paths and clock are held by reference and must outlive the service.
MediaSaveService::MediaSaveService(AppHttpClient& client, const PlatformPaths& paths,
                                   const Clock& clock)
    : m_client(downloadClient(client))
    , m_paths(paths)
    , m_clock(clock)
{}

// Defined here because the header only forward-declares AppHttpClient, and deleting it through the
// unique_ptr needs the complete type.
MediaSaveService::~MediaSaveService() = default;

// The arguments are taken by value and moved on, so the coroutine owns them across suspensions and
// the caller's strings may go away.
QCoro::Task<SavedMediaFile> MediaSaveService::saveImage(std::optional<QString> folder,
                                                        QString address)
{
    co_return co_await saveNetworkMedia(std::move(folder), SavedMediaType::image,
                                        std::move(address));
}

QCoro::Task<SavedMediaFile> MediaSaveService::saveVideo(std::optional<QString> folder,
                                                        QString address)
{
    co_return co_await saveNetworkMedia(std::move(folder), SavedMediaType::video,
                                        std::move(address));
}

QString MediaSaveService::resolveTargetDirectory(const std::optional<QString>& folder) const
{
    const std::optional<QString> chosen = text::trimOrAbsent(folder);
    const QString directory = chosen.value_or(m_paths.defaultDownloadFolder());
    // mkpath() also succeeds for a folder that is already there; isDir() makes sure the result is
    // a directory. The message names the folder only when the user chose it.
    if (!QDir().mkpath(directory) || !QFileInfo(directory).isDir()) {
        throw MediaSaveException(chosen ? folderUnavailableMessage(*chosen)
                                        : defaultFolderUnavailableMessage);
    }
    return directory;
}

QCoro::Task<SavedMediaFile> MediaSaveService::saveNetworkMedia(std::optional<QString> folder,
                                                               SavedMediaType type, QString address)
{
    const QUrl requested(text::trimmed(address));
    if (!requested.isValid() || requested.scheme().isEmpty()) {
        throw MediaSaveException(invalidAddressMessage);
    }
    // Only web addresses are downloaded: file: or data: would not come from the network.
    const QString scheme = requested.scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || requested.host().isEmpty() ||
        isLocalNetworkHost(requested.host())) {
        throw MediaSaveException(invalidAddressMessage);
    }
    // The checks above were made on the requested address and hold for this one too, because
    // resolveDownloadUri() leaves scheme and authority as they are.
    const QUrl download = resolveDownloadUri(requested, type);

    HttpRequest request = HttpRequest::get(download);
    request.withSession = false;
    request.transferTimeoutMs = m_stallTimeoutMs;
    if (type == SavedMediaType::image && looksLikeGifImage(requested)) {
        request.headers.set(QByteArrayLiteral("accept"), gifAcceptHeader);
    }

    // Declared before the handler, which refers to it. It and the other captured locals live in
    // the coroutine frame, which lasts through the co_await below.
    CreatedFile target;
    // Runs when the answer's head arrives: only a 200 gets a file, named and placed before the
    // first byte of the body is written.
    AppHttpClient::HeadHandler onHead = [&](const HttpResponse& head) -> AppHttpClient::ChunkSink {
        // Other successes such as 206 are turned away as well; the status is reported after the
        // await.
        if (head.statusCode != 200) {
            return {};
        }
        // For "a.gif!thumb" the download address ends in "a.gif" and gives the cleaner name; the
        // requested one would give the extension ".gif!thumb", which is not allowed.
        const std::optional<QString> original =
            resolveOriginalFileName(isGifImageUri(download) ? download : requested);
        const QString extension = resolveFileExtension(
            QString::fromLatin1(head.headers.value("content-type")), original, type);
        const qint64 nowMs = m_clock.nowMs();
        // An address without a usable name gives the time in milliseconds plus the extension, such
        // as "1700000000000.jpg". The clock is read once so both fallbacks agree.
        const QString name = sanitizeFileName(original.value_or(QString::number(nowMs) + extension),
                                              extension, nowMs);
        // The folder is resolved here rather than up front, so a refused address or an error
        // status creates no directory.
        target.file = createUniqueFile(resolveTargetDirectory(folder), name);
        // A plain pointer for the sink; target keeps ownership and does not replace the file while
        // chunks arrive.
        QFile* file = target.file.get();
        return [file](QByteArrayView chunk) {
            // A short count, as on a full disk, fails the save just like -1 does; otherwise a
            // truncated file could pass for a whole one.
            if (file->write(chunk.data(), chunk.size()) != chunk.size()) {
                throw MediaSaveException(writeFailedMessage);
            }
            return true;
        };
    };

    HttpResponse response;
    try {
        response = co_await m_client->sendStreamed(std::move(request), std::move(onHead));
    } catch (const HttpTransportException&) {
        // The network failed, the answer stalled or its body was cut short.
        throw MediaSaveException(downloadFailedMessage);
    }
    if (response.statusCode != 200) {
        throw MediaSaveException(httpStatusMessage(response.statusCode));
    }
    // The explicit flush brings out errors in data still buffered, since close() does not report
    // them. The null test covers a 200 for which no file was made.
    if (!target.file || !target.file->flush()) {
        throw MediaSaveException(writeFailedMessage);
    }
    target.file->close();
    // Closing can itself fail, so the error is read once more before the file counts as saved.
    if (target.file->error() != QFileDevice::NoError) {
        throw MediaSaveException(writeFailedMessage);
    }
    // From here the destructor leaves the file alone; set any earlier, a failed check would leave
    // a partial file behind.
    target.kept = true;
    co_return SavedMediaFile{
        QDir::toNativeSeparators(QFileInfo(target.file->fileName()).absoluteFilePath())};
}
