#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class AppContext;
class MessagesNavBadgeIcon;
class NavigationPanel;
class ShellNavigationState;
class UnreadMessageBadgeViewModel;

// The frame around the three branches (thread list, messages, me): a navigation rail at the
// side from 600 pixels of width on, a navigation bar at the bottom below that. The messages
// destination carries the unread badges.
class MainShell final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWideLayoutMinWidth = 600;

    MainShell(AppContext& context, ShellNavigationState& state, QWidget* parent = nullptr);

    bool isWideLayout() const { return width() >= kWideLayoutMinWidth; }
    NavigationPanel* rail() const { return m_rail; }
    NavigationPanel* bar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeChildren();
    void updateSelection();
    void updateBadges();

    QPointer<ShellNavigationState> m_state;
    QPointer<UnreadMessageBadgeViewModel> m_badgeViewModel;
    QPointer<QWidget> m_branchView;
    NavigationPanel* m_rail;
    NavigationPanel* m_bar;
    QWidget* m_divider;
    QList<MessagesNavBadgeIcon*> m_badgeIcons;
};
