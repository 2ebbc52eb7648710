#pragma once

#include "navigation/mention_tab.h"

#include <QWidget>

class QVariantAnimation;

// The fixed tabs of the messages page ("回复", "点亮", "私信"), 46 high: the selected one sits on
// a fully rounded pill with a bold label, the others have semi-bold labels. A tab with a count
// above 0 shows a badge (keyed "messages-tab-badge-" + reply, light or private): the count, or
// "99+" from 100 on, in the error colours for replies and conversations and in the secondary
// container colours for lights. A click selects the tab and reports it through tabSelected().
//
// A change of tab, by a click or asked by the page, can slide the pill to its new tab (300 ms,
// ease); the labels' colours follow the pill. A change without animation, or while the bar is
// hidden, puts the pill there at once.
class MessagesTabBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 46;

    explicit MessagesTabBar(QWidget* parent = nullptr);

    static constexpr int kSlideMs = 300;

    void setCurrentTab(MentionTab tab, bool animate = false);
    MentionTab currentTab() const { return m_current; }
    // Where the pill is drawn, in tabs: 0 under the first tab, 2 under the last, in between
    // while it slides.
    double indicatorPosition() const { return m_position; }
    bool isIndicatorSliding() const;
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
    QRectF pillRect(double position) const;

    MentionTab m_current = MentionTab::reply;
    double m_position = 0;
    QVariantAnimation* m_slide;
    int m_counts[3] = {0, 0, 0};
    QWidget* m_badges[3] = {nullptr, nullptr, nullptr};
};
