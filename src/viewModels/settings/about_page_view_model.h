#pragma once

#include "platform/package_info.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The about page's texts: the application's name, version and package as the package
// information gives them ("Pelorand" and "读取中" until it has arrived, and for good when it
// cannot be read), the runtime line and the thanks link. It asks for the information once when
// created and notifies when it arrives.
class AboutPageViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    // Gives the package information; none, or a failure, when it cannot be read.
    using PackageInfoSource = std::function<QCoro::Task<std::optional<PackageInfo>>()>;

    static inline const QString fallbackName = QStringLiteral("Pelorand");
    static inline const QString loadingText = QStringLiteral("读取中");
    static inline const QString runtimeText = QStringLiteral("Release");
    static inline const QString thanksName = QStringLiteral("舰长小鹿");
    // The thread of the board that the thanks link opens.
    static inline const QString thanksThreadId = QStringLiteral("62810001");

    // An empty source means the running program's own information.
    AboutPageViewModel(PackageInfoSource source, QUrl thanksThreadUrl, QObject* parent = nullptr);

    static PackageInfoSource currentPackageInfo();

    bool isLoaded() const { return m_info.has_value(); }
    QString appName() const;
    // The version, "+" and the build number; "读取中" until known.
    QString versionText() const;
    QString packageName() const;
    // The version text for the licences, none until known.
    std::optional<QString> licenseVersion() const;
    const QUrl& thanksThreadUrl() const { return m_thanksUrl; }

private:
    QCoro::Task<> load(PackageInfoSource source);

    std::optional<PackageInfo> m_info;
    QUrl m_thanksUrl;
};
