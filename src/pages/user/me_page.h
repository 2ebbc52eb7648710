#pragma once

#include "widgets/common/coming_soon_page.h"

class AppContext;

// The signed-in user's own page, first page of the me branch. Not available yet; says so.
class MePage final : public ComingSoonPage {
    Q_OBJECT

public:
    MePage(AppContext& context, QWidget* parent = nullptr);
};
