#pragma once

#include "widgets/common/coming_soon_page.h"

class AppContext;

// The program's settings. Not available yet; says so.
class SettingsPage final : public ComingSoonPage {
    Q_OBJECT

public:
    SettingsPage(AppContext& context, QWidget* parent = nullptr);
};
