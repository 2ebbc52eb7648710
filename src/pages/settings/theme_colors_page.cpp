#include "pages/settings/theme_colors_page.h"

ThemeColorsPage::ThemeColorsPage(AppContext&, QWidget* parent)
    : ComingSoonPage(QStringLiteral("theme-colors-page"), QStringLiteral("主题颜色"), parent)
{}
