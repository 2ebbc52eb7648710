#include "pages/message/messages_page.h"

MessagesPage::MessagesPage(AppContext&, MentionTab tab, QWidget* parent)
    : ComingSoonPage(QStringLiteral("messages-page"), QStringLiteral("消息"), parent)
    , m_tab(std::move(tab))
{}
