#pragma once

#include "router/navigator_key.h"
#include "router/route_completion.h"
#include "router/route_definition.h"
#include "router/route_matcher.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <optional>

class AppContext;
class PageStack;
class QWidget;
class ShellNavigationState;
class UrlLauncher;
struct RouteEntry;

// The program's router: a route table of locations, a root navigator whose pages cover the
// window, and a shell whose branches keep their own navigators.
class Router final : public QObject {
    Q_OBJECT

public:
    Router(RouteTable table, NavigatorKey rootNavigatorKey, QObject* parent = nullptr);
    ~Router() override;

    // The root navigator as a widget; it opens the initial location. Built once.
    PageStack* createRootView(AppContext& context, QWidget* parent = nullptr);
    PageStack* rootView() const;
    AppContext* appContext() const { return m_context; }
    const NavigatorKey& rootNavigatorKey() const { return m_rootKey; }
    const RouteTable& table() const { return m_table; }
    ShellNavigationState* shellState() const { return m_shellState.get(); }

    // Transitions are drawn over pages that are already in place; tests switch them off.
    bool animationsEnabled() const { return m_animationsEnabled; }
    void setAnimationsEnabled(bool enabled) { m_animationsEnabled = enabled; }

    // Where links the program does not open itself go; the system's launcher by default.
    UrlLauncher& urlLauncher() const;
    void setUrlLauncher(UrlLauncher* launcher) { m_urlLauncher = launcher; }

    // The router of the navigator a widget is shown in, or none.
    static Router* of(const QWidget* context);

    // Shows the location's page over the current one and answers its result: what pop() was
    // given, or nothing when the page went away otherwise.
    QCoro::Task<QVariant> push(QString location, QVariant extra = QVariant());
    // push() without waiting: the page is shown when this returns.
    std::shared_ptr<RouteCompletion> open(const QString& location,
                                          const QVariant& extra = QVariant());
    // Replaces the stacks by the pages of the location.
    void go(const QString& location, const QVariant& extra = QVariant());
    // Gives the top page the location; a page of the same route is kept as it is.
    void replace(const QString& location, const QVariant& extra = QVariant());
    bool canPop() const;
    void pop(const QVariant& result = QVariant());
    // Pops only when the widget's page is the one on top.
    bool popPage(const QWidget* page, const QVariant& result = QVariant());
    // Whether the widget is, or is shown in, the page on top.
    bool isTopPage(const QWidget* widget) const;
    // Esc and the mouse back button.
    void back();
    // A shell destination was selected.
    void goBranch(int index);

    QString currentLocation() const;
    // The state of the page that shows the widget, or none.
    std::optional<RouteState> stateOf(const QWidget* widget) const;

Q_SIGNALS:
    void locationChanged(const QString& location);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<RouteEntry> buildEntry(const RouteMatchList& list, int index);
    std::unique_ptr<RouteEntry> buildErrorEntry(const RouteState& state);
    std::unique_ptr<RouteEntry> shellEntry();
    void ensureShell();
    void ensureBranch(int index);
    void syncStack(PageStack& stack, const RouteMatchList& list, const QList<int>& indices,
                   bool withShell);
    PageStack* topStack() const;
    RouteEntry* topEntry() const;
    bool shellOnTop() const;
    void announce();

    RouteTable m_table;
    RouteMatcher m_matcher;
    NavigatorKey m_rootKey;
    AppContext* m_context = nullptr;
    QPointer<PageStack> m_root;
    std::unique_ptr<ShellNavigationState> m_shellState;
    QPointer<QWidget> m_shell;
    QList<QPointer<PageStack>> m_branches;
    UrlLauncher* m_urlLauncher = nullptr;
    bool m_animationsEnabled = true;
    QString m_lastLocation;
};
