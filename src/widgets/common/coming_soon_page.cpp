/*
 * Fills a page with one panel: an icon, a headline built from the page's title and a fixed
 * message, with details that can be set later.
 */
#include "widgets/common/coming_soon_page.h"

#include "theme/app_icons.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/state_panel.h"

#include <QLabel>

ComingSoonPage::ComingSoonPage(const QString& objectName, const QString& title, QWidget* parent)
    : PageScaffold(Frame::appBar, title, parent)
    , m_panel(new StatePanel)
{
    setObjectName(objectName);
    m_panel->setIcon({appIcons::timerSand, &ColorScheme::onSecondaryContainer,
                      StatePanel::IconShape::circle, &ColorScheme::secondaryContainer});
    m_panel->setTitle(title + QStringLiteral("即将推出"));
    m_panel->setMessage(QStringLiteral("这部分功能正在开发中，敬请期待。"));
    // These names are the same on every such page; only the page's own object name tells them
    // apart.
    m_panel->titleLabel()->setObjectName(QStringLiteral("coming-soon-headline"));
    m_panel->messageLabel()->setObjectName(QStringLiteral("coming-soon-message"));
    m_panel->detailsLabel()->setObjectName(QStringLiteral("coming-soon-details"));
    setBody(m_panel);
}

// The panel exists from construction on, so this may be called at any time.
void ComingSoonPage::setDetails(const QString& details)
{
    m_panel->setDetails(details);
}
