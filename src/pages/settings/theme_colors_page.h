#pragma once

#include "widgets/common/coming_soon_page.h"

class AppContext;

// The theme colour choice. Not available yet; says so.
class ThemeColorsPage final : public ComingSoonPage {
    Q_OBJECT

public:
    ThemeColorsPage(AppContext& context, QWidget* parent = nullptr);
};
