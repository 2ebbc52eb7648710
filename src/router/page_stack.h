#pragma once

#include "router/navigator_key.h"
#include "router/route_entry.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class PageTransitionOverlay;
class Router;

// One navigator: a stack of pages of which the top one is shown, filling the stack. A page
// that is not opaque is shown in a bottom sheet over the page below it (RouteSheetFrame).
class PageStack final : public QWidget {
    Q_OBJECT

public:
    PageStack(Router& router, NavigatorKey key, QWidget* parent = nullptr);
    // Pages still on the stack complete without a result.
    ~PageStack() override;

    Router* router() const { return m_router; }
    const NavigatorKey& key() const { return m_key; }

    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    RouteEntry* top() const { return m_entries.empty() ? nullptr : m_entries.back().get(); }
    RouteEntry* entryAt(int index) const { return m_entries.at(index).get(); }
    // The entry whose view is or contains the widget, or -1.
    int indexOfWidget(const QWidget* widget) const;

    void push(std::unique_ptr<RouteEntry> entry, bool animate);
    // Removes the top entry, completing it with the result.
    void pop(const QVariant& result, bool animate);
    // Removes every entry above the first keep ones; they complete without a result.
    void truncate(int keep, bool animate);
    // Puts another page into the top entry; the entry and its waiting pusher stay.
    void replaceTopPage(QWidget* page, const RouteState& state, const RouteDefinition* route,
                        const RoutePageOptions& options, const QString& pageKey);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* wrap(QWidget* page, const RoutePageOptions& options);
    void adopt(RouteEntry& entry);
    // Completes the entry and takes its view away: hidden, or a sheet sliding out when animated.
    void release(std::unique_ptr<RouteEntry> entry, const QVariant& result, bool animate);
    void updateVisibility();
    // Paints the widget into the buffer, kept from the last transition when it has the same
    // size: a window-sized picture that is new costs the first touch of each of its memory
    // pages, which can take longer than painting the page into it.
    static QPixmap picture(QWidget* widget, QPixmap& buffer);
    void finishTransition();
    void startTransition(const QPixmap& below, const QPixmap& moving, bool forward,
                         const RoutePageOptions& options);
    bool animationsEnabled() const;

    QPointer<Router> m_router;
    NavigatorKey m_key;
    std::vector<std::unique_ptr<RouteEntry>> m_entries;
    QPointer<PageTransitionOverlay> m_transition;
    QPixmap m_belowPicture;
    QPixmap m_movingPicture;
    // Sheets whose pages have left, still sliding out.
    QList<QPointer<QWidget>> m_leavingSheets;
};
