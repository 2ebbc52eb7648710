/*
 * Fills itself with the surface colour and a faint line along its bottom row, and fits one child
 * selector inside on every resize.
 */
#include "pages/user/user_home_sticky_tab_bar.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/user/user_home_display_select_widget.h"

#include <QPainter>

UserHomeStickyTabBar::UserHomeStickyTabBar(QWidget* parent)
    : QWidget(parent)
    , m_selector(new UserHomeDisplaySelectWidget(this))
{
    setObjectName(QStringLiteral("user-home-sticky-tab-bar"));
    m_selector->setObjectName(QStringLiteral("user-home-sticky-tabs"));
}

void UserHomeStickyTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    painter.fillRect(rect(), scheme.surface);
    QColor border = scheme.outlineVariant;
    border.setAlphaF(0.3);
    painter.fillRect(QRect(0, height() - 1, width(), 1), border);
}

void UserHomeStickyTabBar::resizeEvent(QResizeEvent*)
{
    // The last pixel row stays free so the child never covers the border: at 400 by 61 the
    // selector gets 368 by 60.
    m_selector->setGeometry(rect().adjusted(16, 0, -16, -1));
}
