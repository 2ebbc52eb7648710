#include "viewModels/settings/about_page_view_model.h"

#include "utils/detach.h"
#include "utils/text_rules.h"

#include <QPointer>

AboutPageViewModel::AboutPageViewModel(PackageInfoSource source, QUrl thanksThreadUrl,
                                       QObject* parent)
    : ChangeNotifier(parent)
    , m_thanksUrl(std::move(thanksThreadUrl))
{
    detach(load(source ? std::move(source) : currentPackageInfo()), this,
           QStringLiteral("read the package information"));
}

AboutPageViewModel::PackageInfoSource AboutPageViewModel::currentPackageInfo()
{
    return []() -> QCoro::Task<std::optional<PackageInfo>> { co_return PackageInfo::current(); };
}

QCoro::Task<> AboutPageViewModel::load(PackageInfoSource source)
{
    QPointer<AboutPageViewModel> guard(this);
    std::optional<PackageInfo> info = co_await source();
    if (!guard || isDisposed() || !info) {
        co_return;
    }
    m_info = std::move(info);
    notifyListeners();
}

QString AboutPageViewModel::appName() const
{
    const QString name = m_info ? text::trimmed(m_info->appName) : QString();
    return name.isEmpty() ? fallbackName : name;
}

QString AboutPageViewModel::versionText() const
{
    return m_info ? m_info->version + QLatin1Char('+') + m_info->buildNumber : loadingText;
}

QString AboutPageViewModel::packageName() const
{
    return m_info ? m_info->packageName : loadingText;
}

std::optional<QString> AboutPageViewModel::licenseVersion() const
{
    return m_info ? std::optional(versionText()) : std::nullopt;
}
