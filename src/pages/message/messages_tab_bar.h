#pragma once

#include "navigation/mention_tab.h"

#include <QWidget>

// The fixed tabs of the messages page ("回复", "点亮", "私信"), 46 high: the selected one sits on
// a fully rounded pill with a bold label, the others have semi-bold labels. A tab with a count
// above 0 shows a badge (keyed "messages-tab-badge-" + reply, light or private): the count, or
// "99+" from 100 on, in the error colours for replies and conversations and in the secondary
// container colours for lights. A click selects the tab through tabSelected().
class MessagesTabBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 46;

    explicit MessagesTabBar(QWidget* parent = nullptr);

    void setCurrentTab(MentionTab tab);
    MentionTab currentTab() const { return m_current; }
    void setCounts(int reply, int light, int privateCount);
    int count(MentionTab tab) const;
    // The badge's text, empty without a badge.
    static QString badgeLabel(int count);
    // Where tab i lies.
    QRect tabRect(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void tabSelected(MentionTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void syncBadges();

    MentionTab m_current = MentionTab::reply;
    int m_counts[3] = {0, 0, 0};
    QWidget* m_badges[3] = {nullptr, nullptr, nullptr};
};
