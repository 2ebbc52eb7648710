#include "pages/settings/settings_page.h"

SettingsPage::SettingsPage(AppContext&, QWidget* parent)
    : ComingSoonPage(QStringLiteral("settings-page"), QStringLiteral("设置"), parent)
{}
