#pragma once

#include "navigation/mention_tab.h"
#include "widgets/common/coming_soon_page.h"

class AppContext;

// Mentions, lights and private messages. Not available yet; says so.
class MessagesPage final : public ComingSoonPage {
    Q_OBJECT

public:
    MessagesPage(AppContext& context, MentionTab tab, QWidget* parent = nullptr);

    const MentionTab& tab() const { return m_tab; }

private:
    MentionTab m_tab;
};
