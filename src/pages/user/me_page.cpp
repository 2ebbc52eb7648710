#include "pages/user/me_page.h"

MePage::MePage(AppContext&, QWidget* parent)
    : ComingSoonPage(QStringLiteral("me-page"), QStringLiteral("我的"), parent)
{}
