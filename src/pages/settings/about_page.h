#pragma once

#include "widgets/common/coming_soon_page.h"

class AppContext;

// Version and notes about the program. Not available yet; says so.
class AboutPage final : public ComingSoonPage {
    Q_OBJECT

public:
    AboutPage(AppContext& context, QWidget* parent = nullptr);
};
