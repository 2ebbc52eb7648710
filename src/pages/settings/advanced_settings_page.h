#pragma once

#include "widgets/common/coming_soon_page.h"

class AppContext;

// Settings for reply locating, caches and logs. Not available yet; says so.
class AdvancedSettingsPage final : public ComingSoonPage {
    Q_OBJECT

public:
    AdvancedSettingsPage(AppContext& context, QWidget* parent = nullptr);
};
