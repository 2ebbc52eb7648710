/*
 * Frames the branch view with navigation and switches between a side rail and a bottom bar by
 * width. A tap on either panel only asks the navigation state for a branch; the selection moves
 * when the state reports its new index, which keeps both panels equal. Unread badges come from an
 * optional view model and are pushed into the icons of both panels. No layout manager is used:
 * placeChildren() computes all geometry, at construction and on each resize.
 */
#include "pages/shell/main_shell.h"

#include "router/shell_navigation_state.h"
#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "utils/app_context.h"
#include "viewModels/message/unread_message_badge_view_model.h"
#include "widgets/navigation/messages_nav_badge_icon.h"
#include "widgets/navigation/navigation_panel.h"

#include <QPainter>

namespace {

// The colour is read at paint time, so a repaint is enough to follow a theme change.
class ShellDivider final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), PelorandThemeContext::colorScheme(this).outlineVariant);
    }
};

} // namespace

MainShell::MainShell(AppContext& context, ShellNavigationState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(&state)
    , m_badgeViewModel(context.tryRead<UnreadMessageBadgeViewModel>())
{
    setObjectName(QStringLiteral("main-shell"));
    m_branchView = state.branchView();
    // The state supplies the branch view, but from here on the shell is its parent and deletes it
    // unless it is moved elsewhere first.
    m_branchView->setParent(this);

    const QList<UnreadMessageBadgeEntry> badges =
        m_badgeViewModel ? m_badgeViewModel->visibleBadges() : QList<UnreadMessageBadgeEntry>();
    m_rail = new NavigationPanel(NavigationPanel::Placement::rail, this);
    m_rail->setObjectName(QStringLiteral("main-shell-navigation-rail"));
    m_bar = new NavigationPanel(NavigationPanel::Placement::bar, this);
    m_bar->setObjectName(QStringLiteral("main-shell-navigation-bar"));
    // Both panels get the same destinations in the same order, because the index a panel reports
    // goes straight to goBranch(): 0 is the thread list, 1 the messages, 2 the user's own page.
    // Each panel needs its own icon widgets, so two panels with a plain and a selected icon give
    // four badge icons.
    for (NavigationPanel* panel : {m_rail, m_bar}) {
        panel->addDestination(QStringLiteral("贴子列表"),
                              new NavigationGlyphIcon(appIcons::forumOutline, false),
                              new NavigationGlyphIcon(appIcons::forum, true));
        auto* messages = new MessagesNavBadgeIcon(false, badges);
        auto* messagesSelected = new MessagesNavBadgeIcon(true, badges);
        m_badgeIcons.append({messages, messagesSelected});
        panel->addDestination(QStringLiteral("消息"), messages, messagesSelected);
        panel->addDestination(QStringLiteral("我"),
                              new NavigationGlyphIcon(appIcons::accountOutline, false),
                              new NavigationGlyphIcon(appIcons::account, true));
        connect(panel, &NavigationPanel::destinationSelected, this, [this](int index) {
            if (m_state) {
                m_state->goBranch(index);
            }
        });
    }
    m_divider = new ShellDivider(this);
    m_divider->setObjectName(QStringLiteral("main-shell-divider"));

    connect(&state, &ShellNavigationState::currentIndexChanged, this, &MainShell::updateSelection);
    if (m_badgeViewModel) {
        connect(m_badgeViewModel, &ChangeNotifier::changed, this, &MainShell::updateBadges);
    }
    // The signals report later changes only, so the starting selection is fetched once by hand.
    updateSelection();
    placeChildren();
}

void MainShell::updateSelection()
{
    const int index = m_state ? m_state->currentIndex() : 0;
    m_rail->setSelectedIndex(index);
    m_bar->setSelectedIndex(index);
}

// The icons of the hidden panel are updated too, so the counts are right as soon as a resize
// brings it up.
void MainShell::updateBadges()
{
    const QList<UnreadMessageBadgeEntry> badges =
        m_badgeViewModel ? m_badgeViewModel->visibleBadges() : QList<UnreadMessageBadgeEntry>();
    for (MessagesNavBadgeIcon* icon : m_badgeIcons) {
        icon->setBadges(badges);
    }
}

// A width of 600 gives the rail, 599 the bar. In the wide form the branch view begins at railWidth
// + 1, the extra pixel being the divider's, and the same sum is taken off its width, never going
// below 0.
void MainShell::placeChildren()
{
    const bool wide = isWideLayout();
    m_rail->setVisible(wide);
    m_divider->setVisible(wide);
    m_bar->setVisible(!wide);
    if (wide) {
        const int railWidth = NavigationPanel::kRailWidth;
        m_rail->setGeometry(0, 0, railWidth, height());
        m_divider->setGeometry(railWidth, 0, 1, height());
        if (m_branchView) {
            m_branchView->setGeometry(railWidth + 1, 0, std::max(0, width() - railWidth - 1),
                                      height());
        }
    } else {
        const int barHeight = NavigationPanel::kBarHeight;
        // In a window lower than the bar, top is 0: the branch view gets no height and the bar
        // starts at the upper edge.
        const int top = std::max(0, height() - barHeight);
        m_bar->setGeometry(0, top, width(), barHeight);
        if (m_branchView) {
            m_branchView->setGeometry(0, 0, width(), top);
        }
    }
}

void MainShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void MainShell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), PelorandThemeContext::colorScheme(this).surface);
}
