#include "services/statistics/first_launch_statistics_report_service.h"

#include "network/app_http_client.h"
#include "userdata/preferences_store.h"
#include "utils/text_rules.h"

#include <QDebug>

FirstLaunchStatisticsReportService::FirstLaunchStatisticsReportService(
    ForumEndpoints endpoints, PreferencesAccessor preferences, PackageInfoAccessor packageInfo)
    : m_endpoints(std::move(endpoints))
    , m_preferences(std::move(preferences))
    , m_packageInfo(std::move(packageInfo))
{}

QString FirstLaunchStatisticsReportService::reportedVersion(const PackageInfo& info)
{
    const QString version = text::trimmed(info.version);
    const QString build = text::trimmed(info.buildNumber);
    if (version.isEmpty()) {
        return build;
    }
    if (!build.isEmpty()) {
        return version + QLatin1Char('+') + build;
    }
    return version;
}

QCoro::Task<> FirstLaunchStatisticsReportService::requestConsentAndReportCurrentVersionIfNeeded(
    ConsentCallback requestConsent)
{
    try {
        QCoro::Task<> flow = run(std::move(requestConsent));
        co_await flow;
    } catch (...) {
        // Counting installations is never worth bothering the user about.
    }
}

QCoro::Task<> FirstLaunchStatisticsReportService::run(ConsentCallback requestConsent)
{
    PreferencesStore* preferences = m_preferences();
    if (!preferences) {
        co_return;
    }
    if (preferences->getBool(decisionRecordedKey).value_or(false) ||
        preferences->getBool(reportSentKey).value_or(false)) {
        co_return;
    }
    const std::optional<bool> consent = co_await requestConsent();
    if (!consent) {
        co_return;
    }
    if (!preferences->setBool(decisionRecordedKey, true) || !*consent) {
        co_return;
    }
    // Stored before sending: a report that fails is never repeated.
    if (!preferences->setBool(reportSentKey, true)) {
        co_return;
    }
    const QString version = reportedVersion(m_packageInfo());
    if (version.isEmpty()) {
        co_return;
    }
    co_await sendReport(version);
}

QCoro::Task<> FirstLaunchStatisticsReportService::sendReport(QString version)
{
    // A client of its own: no user agent and no login cookies go to this service.
    AppHttpClient client(m_endpoints, {});
    QUrl url = m_endpoints.appServiceBaseUrl;
    url.setPath(reportPath);
    try {
        const HttpResponse response = co_await client.post(
            url, version.toUtf8(), QByteArrayLiteral("text/plain; charset=UTF-8"));
        Q_UNUSED(response);
    } catch (...) {
        client.close();
        throw;
    }
    client.close();
}
