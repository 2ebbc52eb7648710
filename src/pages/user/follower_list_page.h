#pragma once

#include "widgets/common/coming_soon_page.h"

class AppContext;

// The user's new followers. Not available yet; says so.
class FollowerListPage final : public ComingSoonPage {
    Q_OBJECT

public:
    FollowerListPage(AppContext& context, QWidget* parent = nullptr);
};
