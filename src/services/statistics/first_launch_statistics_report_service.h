#pragma once

#include "network/forum_endpoints.h"
#include "platform/package_info.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class PreferencesStore;

// Asks once per installation whether the version may be reported, and reports it once.
class FirstLaunchStatisticsReportService {
public:
    static inline const QString decisionRecordedKey =
        QStringLiteral("app.first_launch_statistics_report_decision_recorded");
    static inline const QString reportSentKey =
        QStringLiteral("app.first_launch_statistics_report_sent");
    static inline const QString reportPath = QStringLiteral("/api/statistics/first-launch");

    using PreferencesAccessor = std::function<PreferencesStore*()>;
    using PackageInfoAccessor = std::function<PackageInfo()>;
    // Answers true, false, or nothing when the question could not be asked.
    using ConsentCallback = std::function<QCoro::Task<std::optional<bool>>()>;

    FirstLaunchStatisticsReportService(ForumEndpoints endpoints, PreferencesAccessor preferences,
                                       PackageInfoAccessor packageInfo);

    // Never fails; every error is dropped.
    QCoro::Task<> requestConsentAndReportCurrentVersionIfNeeded(ConsentCallback requestConsent);

    // Version name + "+" + build number, either alone when the other is empty.
    static QString reportedVersion(const PackageInfo& info);

private:
    QCoro::Task<> run(ConsentCallback requestConsent);
    QCoro::Task<> sendReport(QString version);

    ForumEndpoints m_endpoints;
    PreferencesAccessor m_preferences;
    PackageInfoAccessor m_packageInfo;
};
