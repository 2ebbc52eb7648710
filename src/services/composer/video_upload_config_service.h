#pragma once

#include "models/composer/video_upload_config.h"
#include "services/composer/video_upload_config_exception.h"
#include "services/composer/video_upload_config_store.h"
#include "utils/shared_task.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppHttpClient;
class Clock;
class SecureStore;

// The one video channel configuration of the program: read from the JavaScript of the forum's
// new-post page of board 788 (the page's scripts lead to the webpack runtime, which names the
// lazily loaded chunks, one of which declares the VIDEO channel), kept in memory and in the
// secure store, and read again when older than the user's refresh interval or when the signing
// service reports a stale signature. The interval is asked anew at every check.
//
// All calls run on the UI thread; the service lives as long as the program. One reading runs at
// a time: concurrent callers share it. A failed reading leaves the cached configuration as it
// was, and getConfig() falls back to it. The signing value reaches no log line or message.
class VideoUploadConfigService {
public:
    using RefreshInterval = std::function<std::chrono::hours()>;

    VideoUploadConfigService(AppHttpClient& client, RefreshInterval refreshInterval,
                             std::shared_ptr<SecureStore> store = {}, const Clock* clock = nullptr);

    // The same task on every call: the first starts loading the stored configuration.
    QCoro::Task<> ensureInitialized();
    // The cached configuration while fresh, else a new reading, else the stale one; fails only
    // without either.
    QCoro::Task<VideoUploadConfig> getConfig();
    // A new reading, shared with every caller while it runs; fails with the reading's error.
    QCoro::Task<VideoUploadConfig> refresh();

    // No cached configuration, or one at least the interval old.
    bool shouldRefresh() const;
    std::chrono::hours refreshInterval() const { return m_refreshInterval(); }
    const std::optional<VideoUploadConfig>& cachedConfig() const { return m_cached; }

    // The new-post page the configuration is read from.
    QUrl pageUrl() const;

private:
    QCoro::Task<> loadStored();
    QCoro::Task<VideoUploadConfig> readShared(quint64 flight);
    QCoro::Task<VideoUploadConfig> readFromForum();
    QCoro::Task<QString> fetchText(QUrl url, QUrl referer);

    AppHttpClient& m_client;
    VideoUploadConfigStore m_store;
    RefreshInterval m_refreshInterval;
    const Clock& m_clock;
    QString m_topicId;
    SharedTask<void> m_initialization;
    SharedTask<VideoUploadConfig> m_inFlight;
    quint64 m_flight = 0;
    std::optional<VideoUploadConfig> m_cached;
};
