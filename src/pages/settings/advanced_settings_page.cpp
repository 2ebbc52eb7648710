#include "pages/settings/advanced_settings_page.h"

AdvancedSettingsPage::AdvancedSettingsPage(AppContext&, QWidget* parent)
    : ComingSoonPage(QStringLiteral("advanced-settings-page"), QStringLiteral("高级设置"), parent)
{}
