#pragma once

#include "pages/settings/licenses_page.h"
#include "router/back_interceptor.h"
#include "viewModels/settings/about_page_view_model.h"
#include "widgets/common/page_scaffold.h"

#include <QPointer>

class AppContext;

class QLabel;

// The about page at "/me/settings/about": the application's name with a line of thanks whose
// link opens a thread of the board, the card "应用信息" (version, package, runtime), and the
// button that opens the licences of the components the program ships. It renders
// AboutPageViewModel.
class AboutPage final : public PageScaffold, public BackInterceptor {
    Q_OBJECT

public:
    AboutPage(AppContext& context, QWidget* parent = nullptr);
    // With the package information from this source instead of the program's own.
    AboutPage(AppContext& context, AboutPageViewModel::PackageInfoSource source,
              QWidget* parent = nullptr);
    ~AboutPage() override;

    AboutPageViewModel* viewModel() const { return m_model; }
    // The licences page while it is open.
    LicensesPage* licensesPage() const { return m_licenses; }

    // Back closes the page shown over this one, when there is one.
    bool interceptBack() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void openLicenses();

    AboutPageViewModel* m_model;
    QLabel* m_name;
    QLabel* m_version;
    QLabel* m_package;
    QPointer<LicensesPage> m_licenses;
};
