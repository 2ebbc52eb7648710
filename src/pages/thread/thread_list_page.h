#pragma once

#include "widgets/common/coming_soon_page.h"

class AppContext;

// The board's thread list, first page of the thread-list branch. Not available yet; says so.
class ThreadListPage final : public ComingSoonPage {
    Q_OBJECT

public:
    ThreadListPage(AppContext& context, QWidget* parent = nullptr);
};
