#pragma once

#include "models/thread/thread_recommend_status_snapshot.h"
#include "widgets/thread/thread_bottom_bar_layout.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

class PinnedThreadShortcutsViewModel;
class ThreadBottomActionPill;
class ThreadRecommendControl;

// What the thread page hands its bottom bar: the states it shows and the taps it answers. A
// missing callback is empty; edit is offered only with its callback.
struct ThreadBottomBarConfig {
    ThreadRecommendState recommendState = ThreadRecommendState::unknown;
    // The page probes the recommend state by itself: no probe button.
    bool autoProbeRecommendState = false;
    bool isFavorited = false;
    std::function<void()> onFavoriteTap;
    QString tid;
    // For pinning.
    QString threadTitle;
    std::function<void()> onCopyLinkTap;
    // The page shows only the thread starter's posts.
    bool isOnlyOp = false;
    std::function<void()> onOnlyOpTap;
    std::function<void()> onRecommendTap;
    std::function<void()> onProbeRecommendTap;
    std::function<void()> onDislikeTap;
    bool canReport = true;
    std::function<void()> onReportTap;
    std::function<void()> onEditThreadTap;
};

// The action bar at the bottom of the thread page: the recommend control at the start, then
// the thread's actions as pills while they fit in the measured width (16 across, 8 down), the
// rest in the "更多" sheet. It keeps no page state; the page sets the config again whenever a
// state changes. Pinning ("固定") it forwards to the pinned thread view model, whose state it
// follows, whose replace question it asks (key "thread-pin-replace") and whose messages it shows.
//
// Object names: the pills "thread-bottom-bar-action-<id>" (only-op, pin, copy-link, favorite;
// dislike, edit-thread and report live in the sheet), "thread-bottom-bar-more-button", and the
// recommend control's keys (see ThreadRecommendControl).
class ThreadBottomBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinHeight = 90;
    static constexpr int kPaddingX = 16;
    static constexpr int kPaddingY = 8;

    ThreadBottomBar(PinnedThreadShortcutsViewModel& pinned, ThreadBottomBarConfig config,
                    QWidget* parent = nullptr);
    ~ThreadBottomBar() override;

    // Updates the shown states in place.
    void setConfig(ThreadBottomBarConfig config);
    const ThreadBottomBarConfig& config() const { return m_config; }

    // Width kept free at the bar's end for the page's floating buttons.
    void setTrailingReserveWidth(double width);
    double trailingReserveWidth() const { return m_trailingReserve; }

    // The actions in their order, with the states of the config and the pinned shortcut.
    QList<ThreadBottomBarActionSpec> actions() const;
    // The split last laid out.
    const ThreadBottomBarActionLayout& actionLayout() const { return m_layout; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relayout();
    void openOverflowSheet();
    void togglePinnedShortcut();

    PinnedThreadShortcutsViewModel& m_pinned;
    ThreadBottomBarConfig m_config;
    double m_trailingReserve = 0;
    ThreadRecommendControl* m_recommend;
    QHash<QString, ThreadBottomActionPill*> m_pills;
    ThreadBottomActionPill* m_more;
    ThreadBottomBarActionLayout m_layout;
};
