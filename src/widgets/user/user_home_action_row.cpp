#include "widgets/user/user_home_action_row.h"

UserHomeActionRow::UserHomeActionRow(QWidget* first, QWidget* second, QWidget* parent)
    : QWidget(parent)
    , m_first(first)
    , m_second(second)
{
    m_first->setParent(this);
    m_second->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int UserHomeActionRow::heightForWidth(int width) const
{
    return width >= sideBySideFrom ? buttonHeight : 2 * buttonHeight + gap;
}

QSize UserHomeActionRow::sizeHint() const
{
    return {sideBySideFrom, buttonHeight};
}

QSize UserHomeActionRow::minimumSizeHint() const
{
    return {0, buttonHeight};
}

void UserHomeActionRow::resizeEvent(QResizeEvent*)
{
    if (isSideBySide()) {
        const int half = (width() - gap) / 2;
        m_first->setGeometry(0, 0, half, buttonHeight);
        m_second->setGeometry(width() - half, 0, half, buttonHeight);
    } else {
        m_first->setGeometry(0, 0, width(), buttonHeight);
        m_second->setGeometry(0, buttonHeight + gap, width(), buttonHeight);
    }
}
