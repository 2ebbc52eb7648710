#include "pages/user/follower_list_page.h"

FollowerListPage::FollowerListPage(AppContext&, QWidget* parent)
    : ComingSoonPage(QStringLiteral("follower-list-page"), QStringLiteral("粉丝"), parent)
{}
