#pragma once

#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class ApiConfig;
class AppContext;
class AppSettingsViewModel;
class ComposerEmotionCatalogController;
class EmotionConfigFileService;
class HttpClient;

// What the advanced settings page shows beyond its bound controls (the API version, the emotion
// catalogue file with the controller's notice, the interval labels, the jump log folder) and
// its flows: the API version, the emotion catalogue file, its download and picture cache, and
// the clearing of the reply locate cache. It notifies when the settings or the emotion
// catalogue change. Questions go to the functions the page hands in (its dialogs); outcomes
// come through messageRequested, never after disposal (the page closed). The emotion and cache
// operations have no busy guard: they are safe to overlap.
class AdvancedSettingsViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    // The choices of the emotion file dialog, in this order.
    enum class EmotionConfigFileAction { chooseFile, useBuiltIn };

    struct Question {
        QString title;
        QString message;
        QString cancelLabel;
        QString confirmLabel;

        bool operator==(const Question&) const = default;
    };
    // True when the user confirmed; false or a dismissal counts as "取消".
    using Confirmation = std::function<QCoro::Task<bool>(Question question)>;
    // The API version as typed, starting from the current override; none when cancelled.
    using TextQuestion = std::function<QCoro::Task<std::optional<QString>>(QString current)>;
    using ActionQuestion = std::function<QCoro::Task<std::optional<EmotionConfigFileAction>>()>;
    // A day from 2020-01-01 to today, today preselected; none when closed.
    using DayQuestion = std::function<QCoro::Task<std::optional<QDate>>(QDate first, QDate last)>;

    struct Dependencies {
        AppSettingsViewModel* settings = nullptr;
        ApiConfig* apiConfig = nullptr;
        ComposerEmotionCatalogController* emotionController = nullptr;
        EmotionConfigFileService* emotionFiles = nullptr;
        HttpClient* httpClient = nullptr;
        // The catalogue endpoint of the program's own web service, as configured.
        QString emotionEndpoint;
        // The jump log's folder; throws when it cannot be resolved.
        std::function<QString()> jumpLogDirectory;
        // Today, for the day picker.
        std::function<QDate()> today;
    };

    static inline const QList<int> videoConfigIntervals = {6, 12, 24, 72, 168};

    explicit AdvancedSettingsViewModel(Dependencies dependencies, QObject* parent = nullptr);

    // What the program's context provides: the settings (required), the emotion catalogue
    // and its file chooser, the HTTP client and the catalogue endpoint of the configured web
    // service; the rest is left to the defaults.
    static Dependencies dependenciesFrom(AppContext& context);

    // "6 小时", "1 天", "3 天", "36 小时".
    static QString formatVideoUploadConfigRefreshIntervalHours(int hours);
    QString videoConfigIntervalText() const;

    QString apiVersionSubtitle() const;
    QString emotionFileSubtitle() const;
    QString emotionUpdateSubtitle() const;
    bool generatesJumpLogs() const;

    // The reply locator's sliders: each value rounded and clamped, then stored at once.
    void setProbeBudget(double value);
    void setCoarseProbeStride(double value);
    void setCacheMaxEntries(double value);

    // The jump log's folder, or "无法确定保存目录".
    QCoro::Task<QString> resolveJumpLogDirectory() const;

    void editApiVersion(TextQuestion ask);
    void chooseEmotionConfigFile(ActionQuestion ask);
    void updateEmotionConfigFromRemote(Confirmation confirm);
    void clearEmotionCache(Confirmation confirm);
    void clearAllReplyLocateCache(Confirmation confirm);
    void clearReplyLocateCacheBeforeDay(DayQuestion pickDay, Confirmation confirm);

Q_SIGNALS:
    void messageRequested(const QString& message);

private:
    QCoro::Task<> runEditApiVersion(TextQuestion ask);
    QCoro::Task<> runChooseEmotionConfigFile(ActionQuestion ask);
    QCoro::Task<> runUpdateEmotionConfigFromRemote(Confirmation confirm);
    QCoro::Task<> runClearEmotionCache(Confirmation confirm);
    QCoro::Task<> runClearAllReplyLocateCache(Confirmation confirm);
    QCoro::Task<> runClearReplyLocateCacheBeforeDay(DayQuestion pickDay, Confirmation confirm);
    // Loads the catalogue of this file (none: the built-in one) and stores the path.
    QCoro::Task<> applyEmotionConfigPath(std::optional<QString> path);
    std::optional<QUrl> emotionEndpointUrl() const;
    void say(const QString& message);
    bool isLive() const { return !isDisposed(); }

    AppSettingsViewModel& m_settings;
    ApiConfig* m_apiConfig;
    QPointer<ComposerEmotionCatalogController> m_emotions;
    EmotionConfigFileService* m_emotionFiles;
    HttpClient* m_httpClient;
    QString m_emotionEndpoint;
    std::function<QString()> m_jumpLogDirectory;
    std::function<QDate()> m_today;
};
