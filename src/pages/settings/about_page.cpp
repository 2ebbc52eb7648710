#include "pages/settings/about_page.h"

AboutPage::AboutPage(AppContext&, QWidget* parent)
    : ComingSoonPage(QStringLiteral("about-page"), QStringLiteral("关于"), parent)
{}
