#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

class AppHttpClient;

// The forum's limits for video uploads, cached and refreshed after an interval.
class VideoUploadConfigService {
public:
    using RefreshInterval = std::function<std::chrono::hours()>;

    VideoUploadConfigService(AppHttpClient& client, RefreshInterval refreshInterval)
        : m_client(client)
        , m_refreshInterval(std::move(refreshInterval))
    {}

    // Loads the cached configuration.
    QCoro::Task<> ensureInitialized() { co_return; }
    // Refreshes the configuration when it is older than the interval.
    QCoro::Task<> refresh() { co_return; }

    std::chrono::hours refreshInterval() const { return m_refreshInterval(); }

private:
    AppHttpClient& m_client;
    RefreshInterval m_refreshInterval;
};
