/*
 * Downloads an emotion catalogue and replaces the user's file only after the body has decoded and
 * every picture address in it has been accepted. The coroutine checks the target path, sends the
 * request and checks the status, then hands validation and writing to a worker. The worker answers
 * with a failure text, empty for success, which the coroutine turns into the exception.
 */
#include "services/composer/emotion_config_update_service.h"

#include "models/composer/composer_emotion_catalog.h"
#include "network/http_client.h"
#include "network/http_request.h"
#include "network/http_response.h"
#include "utils/atomic_file.h"
#include "utils/text_rules.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString kEmotionDownloadFailed = QStringLiteral("下载表情配置文件失败，请稍后重试。");

// Pictures a downloaded catalogue may name: remote addresses and the program's resources.
bool isDownloadablePicture(const QString& url)
{
    // Resource paths have no scheme or host and would fail the address test below, so they are
    // accepted first.
    if (url.startsWith(QLatin1String(":/"))) {
        return true;
    }
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

EmotionConfigUpdateService::EmotionConfigUpdateService(HttpClient& client)
    : m_client(client)
{}

void EmotionConfigUpdateService::validateConfig(const QByteArray& body)
{
    ComposerEmotionCatalog catalog;
    try {
        catalog = ComposerEmotionCatalog::decode(body);
    } catch (const ComposerEmotionCatalogException& error) {
        // Decoding errors are changed to this service's type because the worker's handler catches
        // only that one.
        throw EmotionConfigUpdateException(error.message());
    }
    for (const ComposerEmotionCategory& category : std::as_const(catalog.categories)) {
        for (const ComposerEmotion& emotion : category.emotions) {
            // One unacceptable picture refuses the whole catalogue; entries are not skipped.
            if (!isDownloadablePicture(emotion.url)) {
                throw EmotionConfigUpdateException(QStringLiteral("表情配置解析失败。"));
            }
        }
    }
}

QCoro::Task<QString> EmotionConfigUpdateService::updateFromRemote(QString targetPath, QUrl endpoint)
{
    const QString target = text::trimmed(targetPath);
    // Tested before the request, so a blank path costs no download.
    if (target.isEmpty()) {
        throw EmotionConfigUpdateException(QStringLiteral("请先设置自定义表情配置文件路径。"));
    }
    HttpRequest request = HttpRequest::get(
        endpoint, {{QByteArrayLiteral("accept"), QByteArrayLiteral("application/json, */*")}});
    request.maxBodyBytes = kMaxBodyBytes;
    request.withSession = false;
    HttpResponse response;
    try {
        auto sending = m_client.send(std::move(request));
        response = co_await std::move(sending);
    } catch (const HttpTransportException&) {
        // Only transport failures are translated here; another exception from the client passes
        // through unchanged.
        throw EmotionConfigUpdateException(kEmotionDownloadFailed);
    }
    // An answer with a failure status arrives as a normal response, so it needs its own test
    // before the body is used.
    if (!response.isSuccess()) {
        throw EmotionConfigUpdateException(
            QStringLiteral("下载表情配置文件失败（HTTP %1）。").arg(response.statusCode));
    }
    const QByteArray body = response.body;

    // Checked and written on a worker: the catalogue may hold megabytes of JSON.
    const QString path = QFileInfo(target).absoluteFilePath();
    // Path and body are captured by value, so the worker owns what it reads and does not depend on
    // the coroutine's locals.
    auto writing = QtConcurrent::run([path, body]() -> QString {
        try {
            validateConfig(body);
        } catch (const EmotionConfigUpdateException& refusal) {
            return refusal.message();
        }
        const QString folder = QFileInfo(path).absolutePath();
        // mkpath creates missing parents as well and also succeeds when the folder already exists.
        if (!QDir().mkpath(folder)) {
            return QStringLiteral("无法创建表情配置文件目录：") + folder;
        }
        // Written whole or not at all: a failed write keeps the file the user had.
        if (!atomic_file::write(path, body).isEmpty()) {
            // A non-empty answer from write means failure; its text is dropped for a message that
            // names the path.
            return QStringLiteral("无法写入表情配置文件：") + path;
        }
        return QString();
    });
    const QString failure = co_await writing;
    if (!failure.isEmpty()) {
        throw EmotionConfigUpdateException(failure);
    }
    // The absolute path may differ from the argument, which can be relative or padded with blanks.
    co_return path;
}
