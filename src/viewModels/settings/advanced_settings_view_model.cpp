#include "viewModels/settings/advanced_settings_view_model.h"

#include "auth/auth_session_manager.h"
#include "models/composer/composer_emotion_catalog.h"
#include "network/api_config.h"
#include "network/http_client.h"
#include "services/composer/emotion_config_file_service.h"
#include "services/composer/emotion_config_update_service.h"
#include "services/thread/reply_page_locator_log_sink.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/settings/settings_slider_rules.h"

#include <QDebug>
#include <QTime>

namespace {

const QString kEmotionUpdated = QStringLiteral("已更新表情配置文件。");
const QString kCustomPathMissing = QStringLiteral("请先设置自定义表情配置文件路径。");

} // namespace

AdvancedSettingsViewModel::AdvancedSettingsViewModel(Dependencies dependencies, QObject* parent)
    : ChangeNotifier(parent)
    , m_settings(*dependencies.settings)
    , m_apiConfig(dependencies.apiConfig)
    , m_emotions(dependencies.emotionController)
    , m_emotionFiles(dependencies.emotionFiles)
    , m_httpClient(dependencies.httpClient)
    , m_emotionEndpoint(std::move(dependencies.emotionEndpoint))
    , m_jumpLogDirectory(std::move(dependencies.jumpLogDirectory))
    , m_today(std::move(dependencies.today))
{
    if (!m_jumpLogDirectory) {
        m_jumpLogDirectory = [] { return ReplyPageLocatorLogSink().resolveLogDirectoryPath(); };
    }
    if (!m_today) {
        m_today = [] { return QDate::currentDate(); };
    }
    connect(&m_settings, &ChangeNotifier::changed, this,
            &AdvancedSettingsViewModel::notifyListeners);
    if (m_emotions) {
        connect(m_emotions, &ChangeNotifier::changed, this,
                &AdvancedSettingsViewModel::notifyListeners);
    }
}

AdvancedSettingsViewModel::Dependencies
AdvancedSettingsViewModel::dependenciesFrom(AppContext& context)
{
    Dependencies dependencies;
    dependencies.settings = &context.read<AppSettingsViewModel>();
    dependencies.apiConfig = context.tryRead<ApiConfig>();
    dependencies.emotionController = context.tryRead<ComposerEmotionCatalogController>();
    dependencies.emotionFiles = context.tryRead<EmotionConfigFileService>();
    dependencies.httpClient = context.tryRead<HttpClient>();
    if (const AuthSessionManager* session = context.tryRead<AuthSessionManager>()) {
        QUrl endpoint = session->endpoints().appServiceBaseUrl;
        if (endpoint.isValid() && !endpoint.isEmpty()) {
            endpoint.setPath(QStringLiteral("/api/emotions"));
            dependencies.emotionEndpoint = endpoint.toString();
        }
    }
    return dependencies;
}

QString AdvancedSettingsViewModel::formatVideoUploadConfigRefreshIntervalHours(int hours)
{
    if (hours % 24 != 0) {
        return QString::number(hours) + QStringLiteral(" 小时");
    }
    return QString::number(hours / 24) + QStringLiteral(" 天");
}

QString AdvancedSettingsViewModel::videoConfigIntervalText() const
{
    return formatVideoUploadConfigRefreshIntervalHours(
        m_settings.settings().videoUploadConfigRefreshIntervalHours());
}

QString AdvancedSettingsViewModel::apiVersionSubtitle() const
{
    if (const auto& override = m_settings.settings().apiVersionOverride()) {
        return QStringLiteral("当前自定义 API 版本片段：") + *override;
    }
    return QStringLiteral("当前使用默认 API 版本片段：") +
           (m_apiConfig ? m_apiConfig->apiVersion() : ApiConfig::defaultApiVersion);
}

QString AdvancedSettingsViewModel::emotionFileSubtitle() const
{
    const auto& path = m_settings.settings().customEmotionConfigFilePath();
    QString subtitle =
        path ? QStringLiteral("当前自定义配置：") + *path : QStringLiteral("当前使用内置配置");
    if (m_emotions && m_emotions->notice()) {
        subtitle += QLatin1Char('\n') + *m_emotions->notice();
    }
    return subtitle;
}

QString AdvancedSettingsViewModel::emotionUpdateSubtitle() const
{
    return m_settings.settings().customEmotionConfigFilePath()
               ? QStringLiteral("从远程 URL 下载 JSON，并覆盖当前配置文件。")
               : kCustomPathMissing;
}

bool AdvancedSettingsViewModel::generatesJumpLogs() const
{
    return m_settings.settings().generateJumpLogs();
}

void AdvancedSettingsViewModel::setProbeBudget(double value)
{
    detach(m_settings.updateReplyLocateTotalProbeBudget(settingsSliders::roundedProbeBudget(value)),
           this, QStringLiteral("change the probe budget"));
}

void AdvancedSettingsViewModel::setCoarseProbeStride(double value)
{
    detach(m_settings.updateReplyLocateCoarseProbeStride(
               settingsSliders::roundedCoarseProbeStride(value)),
           this, QStringLiteral("change the coarse probe stride"));
}

void AdvancedSettingsViewModel::setCacheMaxEntries(double value)
{
    detach(
        m_settings.updateReplyLocateCacheMaxEntries(settingsSliders::roundedCacheMaxEntries(value)),
        this, QStringLiteral("change the locate cache limit"));
}

QCoro::Task<QString> AdvancedSettingsViewModel::resolveJumpLogDirectory() const
{
    const std::function<QString()> resolve = m_jumpLogDirectory;
    try {
        const QString path = resolve();
        co_return path.isEmpty() ? QStringLiteral("无法确定保存目录") : path;
    } catch (const std::exception& error) {
        qWarning().noquote() << "Failed to resolve the jump log folder:" << error.what();
        co_return QStringLiteral("无法确定保存目录");
    }
}

void AdvancedSettingsViewModel::say(const QString& message)
{
    if (isLive()) {
        Q_EMIT messageRequested(message);
    }
}

void AdvancedSettingsViewModel::editApiVersion(TextQuestion ask)
{
    detach(runEditApiVersion(std::move(ask)), this, QStringLiteral("change the API version"));
}

QCoro::Task<> AdvancedSettingsViewModel::runEditApiVersion(TextQuestion ask)
{
    QPointer<AdvancedSettingsViewModel> guard(this);
    const QString current = m_settings.settings().apiVersionOverride().value_or(QString());
    const std::optional<QString> typed = co_await ask(current);
    if (!typed || !guard || !isLive()) {
        co_return;
    }
    co_await m_settings.updateApiVersionOverride(*typed);
}

QCoro::Task<> AdvancedSettingsViewModel::applyEmotionConfigPath(std::optional<QString> path)
{
    if (m_emotions) {
        co_await m_emotions->updateCustomConfigFilePath(std::move(path));
    } else {
        co_await m_settings.updateCustomEmotionConfigFilePath(std::move(path));
    }
}

void AdvancedSettingsViewModel::chooseEmotionConfigFile(ActionQuestion ask)
{
    detach(runChooseEmotionConfigFile(std::move(ask)), this,
           QStringLiteral("change the emotion catalogue file"));
}

QCoro::Task<> AdvancedSettingsViewModel::runChooseEmotionConfigFile(ActionQuestion ask)
{
    QPointer<AdvancedSettingsViewModel> guard(this);
    const std::optional<EmotionConfigFileAction> action = co_await ask();
    if (!action || !guard || !isLive()) {
        co_return;
    }
    std::optional<QString> path;
    QString done = QStringLiteral("已恢复内置表情配置。");
    try {
        if (*action == EmotionConfigFileAction::chooseFile) {
            if (!m_emotionFiles) {
                co_return;
            }
            const std::optional<QString> currentPath =
                m_settings.settings().customEmotionConfigFilePath();
            path = co_await m_emotionFiles->pickCustomConfigFile(currentPath);
            if (!path || !guard || !isLive()) {
                co_return;
            }
            done = kEmotionUpdated;
        }
        co_await applyEmotionConfigPath(path);
    } catch (const EmotionConfigFileException& error) {
        done = error.message();
    } catch (const ComposerEmotionCatalogException& error) {
        done = error.message();
    }
    if (guard) {
        say(done);
    }
}

std::optional<QUrl> AdvancedSettingsViewModel::emotionEndpointUrl() const
{
    const QString text = text::trimmed(m_emotionEndpoint);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

void AdvancedSettingsViewModel::updateEmotionConfigFromRemote(Confirmation confirm)
{
    detach(runUpdateEmotionConfigFromRemote(std::move(confirm)), this,
           QStringLiteral("download the emotion catalogue"));
}

QCoro::Task<> AdvancedSettingsViewModel::runUpdateEmotionConfigFromRemote(Confirmation confirm)
{
    QPointer<AdvancedSettingsViewModel> guard(this);
    const QString path =
        text::trimmed(m_settings.settings().customEmotionConfigFilePath().value_or(QString()));
    if (path.isEmpty()) {
        say(kCustomPathMissing);
        co_return;
    }
    const std::optional<QUrl> endpoint = emotionEndpointUrl();
    if (!endpoint || !m_httpClient) {
        say(QStringLiteral("远程表情配置链接尚未配置。"));
        co_return;
    }
    const Question question{
        QStringLiteral("更新表情配置文件"),
        QStringLiteral("将从远程地址下载最新表情配置 JSON，并覆盖当前配置文件：") + path,
        QStringLiteral("取消"), QStringLiteral("更新")};
    const bool yes = co_await confirm(question);
    if (!yes || !guard || !isLive()) {
        co_return;
    }
    QString done = kEmotionUpdated;
    try {
        EmotionConfigUpdateService service(*m_httpClient);
        co_await service.updateFromRemote(path, *endpoint);
        if (!guard) {
            co_return;
        }
        co_await applyEmotionConfigPath(path);
    } catch (const EmotionConfigUpdateException& error) {
        done = error.message();
    } catch (const ComposerEmotionCatalogException& error) {
        done = error.message();
    }
    if (guard) {
        say(done);
    }
}

void AdvancedSettingsViewModel::clearEmotionCache(Confirmation confirm)
{
    detach(runClearEmotionCache(std::move(confirm)), this,
           QStringLiteral("clear the emotion cache"));
}

QCoro::Task<> AdvancedSettingsViewModel::runClearEmotionCache(Confirmation confirm)
{
    QPointer<AdvancedSettingsViewModel> guard(this);
    if (!m_emotions) {
        say(QStringLiteral("表情缓存服务暂不可用。"));
        co_return;
    }
    const Question question{
        QStringLiteral("清除表情缓存"),
        QStringLiteral("将移除已缓存的表情图片，下次打开表情面板时会重新加载。"),
        QStringLiteral("取消"), QStringLiteral("清除")};
    const bool yes = co_await confirm(question);
    if (!yes || !guard || !isLive() || !m_emotions) {
        co_return;
    }
    co_await m_emotions->clearCache();
    if (guard) {
        say(QStringLiteral("已清除表情缓存。"));
    }
}

void AdvancedSettingsViewModel::clearAllReplyLocateCache(Confirmation confirm)
{
    detach(runClearAllReplyLocateCache(std::move(confirm)), this,
           QStringLiteral("clear the reply locate cache"));
}

QCoro::Task<> AdvancedSettingsViewModel::runClearAllReplyLocateCache(Confirmation confirm)
{
    QPointer<AdvancedSettingsViewModel> guard(this);
    const Question question{QStringLiteral("清除所有回复定位缓存"),
                            QStringLiteral("该操作会删除所有已保存的回复定位缓存。"),
                            QStringLiteral("取消"), QStringLiteral("清除全部")};
    const bool yes = co_await confirm(question);
    if (!yes || !guard || !isLive()) {
        co_return;
    }
    co_await m_settings.clearAllReplyLocateCache();
    if (guard) {
        say(QStringLiteral("已清除所有回复定位缓存。"));
    }
}

void AdvancedSettingsViewModel::clearReplyLocateCacheBeforeDay(DayQuestion pickDay,
                                                               Confirmation confirm)
{
    detach(runClearReplyLocateCacheBeforeDay(std::move(pickDay), std::move(confirm)), this,
           QStringLiteral("clear the reply locate cache before a day"));
}

QCoro::Task<> AdvancedSettingsViewModel::runClearReplyLocateCacheBeforeDay(DayQuestion pickDay,
                                                                           Confirmation confirm)
{
    QPointer<AdvancedSettingsViewModel> guard(this);
    const QDate first(2020, 1, 1);
    const QDate today = m_today();
    const std::optional<QDate> day = co_await pickDay(first, today);
    if (!day || !day->isValid() || !guard || !isLive()) {
        co_return;
    }
    const Question question{QStringLiteral("清除指定日期前缓存"),
                            QStringLiteral("将清除 ") +
                                day->toString(QStringLiteral("yyyy-MM-dd")) +
                                QStringLiteral(" 之前的回复定位缓存。"),
                            QStringLiteral("取消"), QStringLiteral("清除")};
    const bool yes = co_await confirm(question);
    if (!yes || !guard || !isLive()) {
        co_return;
    }
    const QDateTime midnight = day->startOfDay();
    const int removed = co_await m_settings.clearReplyLocateCacheBefore(midnight);
    if (guard) {
        say(QStringLiteral("已清理 ") + QString::number(removed) +
            QStringLiteral(" 条回复定位缓存。"));
    }
}
