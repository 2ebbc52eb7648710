/*
 * Places two given buttons by hand, without a QLayout. isSideBySide() chooses the arrangement from
 * the current width, and heightForWidth() applies the same threshold to the width a parent layout
 * asks about, so the two conditions must stay equal.
 */
#include "widgets/user/user_home_action_row.h"

#include <QEvent>

#include <algorithm>

namespace {

int actionButtonMinimum(const QWidget* button)
{
    return std::max(button->minimumHeight(), button->minimumSizeHint().height());
}

} // namespace

UserHomeActionRow::UserHomeActionRow(QWidget* first, QWidget* second, QWidget* parent)
    : QWidget(parent)
    , m_first(first)
    , m_second(second)
{
    // The row becomes the parent of both buttons and so deletes them with itself.
    m_first->setParent(this);
    m_second->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int UserHomeActionRow::rowButtonHeight() const
{
    return std::max({buttonHeight, actionButtonMinimum(m_first), actionButtonMinimum(m_second)});
}

int UserHomeActionRow::heightForWidth(int width) const
{
    const int button = rowButtonHeight();
    // With 40 high buttons, a width of 320 needs 40 and a width of 319 needs 2 * 40 + 12 = 92.
    return width >= sideBySideFrom ? button : 2 * button + gap;
}

QSize UserHomeActionRow::sizeHint() const
{
    return {sideBySideFrom, rowButtonHeight()};
}

QSize UserHomeActionRow::minimumSizeHint() const
{
    return {0, rowButtonHeight()};
}

bool UserHomeActionRow::event(QEvent* event)
{
    // A button's minimum changed (its style was applied or changed): measure again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeButtons();
    }
    return QWidget::event(event);
}

void UserHomeActionRow::resizeEvent(QResizeEvent*)
{
    placeButtons();
}

void UserHomeActionRow::placeButtons()
{
    const int button = rowButtonHeight();
    if (isSideBySide()) {
        // An odd pixel goes into the gap: at 401 each half is 194, and the second starts at 207.
        const int half = (width() - gap) / 2;
        m_first->setGeometry(0, 0, half, button);
        m_second->setGeometry(width() - half, 0, half, button);
    } else {
        m_first->setGeometry(0, 0, width(), button);
        m_second->setGeometry(0, button + gap, width(), button);
    }
}
