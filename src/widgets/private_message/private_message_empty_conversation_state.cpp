/*
 * Wraps a state panel that says a conversation has no messages; the hint to pull down is set once,
 * while the icon and title follow setSystem.
 */
#include "widgets/private_message/private_message_empty_conversation_state.h"

#include "widgets/common/clamped_label.h"
#include "widgets/common/state_panel.h"

#include <QVBoxLayout>

PrivateMessageEmptyConversationState::PrivateMessageEmptyConversationState(QWidget* parent)
    : QWidget(parent)
    , m_panel(new StatePanel(this))
{
    setObjectName(QStringLiteral("private-message-empty-conversation"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 24);
    layout->addWidget(m_panel);
    m_panel->setMessage(QStringLiteral("下拉即可重新刷新消息列表"));
    // An ordinary conversation is assumed until setSystem is called with true.
    setSystem(false);
}

void PrivateMessageEmptyConversationState::setSystem(bool isSystem)
{
    m_panel->setIcon({isSystem ? appIcons::emailOutline : appIcons::forum});
    m_panel->setTitle(isSystem ? QStringLiteral("暂时没有系统消息")
                               : QStringLiteral("这个会话还没有内容"));
}

QString PrivateMessageEmptyConversationState::title() const
{
    // Taken from the panel's label, so no second copy of the title has to be kept in step.
    return m_panel->titleLabel()->text();
}
