#pragma once

#include "widgets/common/coming_soon_page.h"

class AppContext;

// The threads the user collected. Not available yet; says so.
class UserFavoritesPage final : public ComingSoonPage {
    Q_OBJECT

public:
    UserFavoritesPage(AppContext& context, QWidget* parent = nullptr);
};
