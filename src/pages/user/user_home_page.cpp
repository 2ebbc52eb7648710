#include "pages/user/user_home_page.h"

UserHomePage::UserHomePage(AppContext&, AuthorIdentity identity, QWidget* parent)
    : ComingSoonPage(QStringLiteral("user-home-page"), QStringLiteral("用户主页"), parent)
    , m_identity(std::move(identity))
{}
