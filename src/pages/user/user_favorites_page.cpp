#include "pages/user/user_favorites_page.h"

UserFavoritesPage::UserFavoritesPage(AppContext&, QWidget* parent)
    : ComingSoonPage(QStringLiteral("user-favorites-page"), QStringLiteral("我的收藏"), parent)
{}
