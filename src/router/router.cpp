/*
 * Turns locations into pages on stacks: a location is resolved to a chain of routes, and pages are
 * built as entries for the root stack or a shell branch's stack. go() makes the stacks match the
 * whole chain, open() adds just the last page, and replace() swaps the top one. The shell is one
 * entry on the root stack; while it is on top, topStack() directs pop(), back() and replace() to
 * the current branch if that has pages. createRootView() comes first, since it sets the context
 * that builders receive. A completed navigation ends in announce(), which reports a changed
 * location.
 */
#include "router/router.h"

#include "platform/url_launcher.h"
#include "router/back_interceptor.h"
#include "router/page_stack.h"
#include "router/route_entry.h"
#include "router/shell_navigation_state.h"
#include "utils/user_facing_exception.h"

#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

// Identifies a page when syncStack() decides what to keep. In "/thread/7/reply/9?x=1" the parent's
// key is "/thread/:tid|/thread/7" and the last one's is
// "/thread/:tid/reply/:pid|/thread/7/reply/9?x=1", so a new query leaves the parent's key alone.
QString pageKeyFor(const RouteMatchList& list, int index)
{
    const RouteMatch& match = list.matches.at(index);
    QString key = match.fullPath + QLatin1Char('|') + match.matchedLocation;
    if (index == list.matches.size() - 1 && !match.route->keepsPageOnQueryChange) {
        key += QLatin1Char('?') + QUrl(list.location).query(QUrl::FullyEncoded);
    }
    return key;
}

} // namespace

// The matcher keeps a reference to the table, so it is given the member; the parameter has been
// moved from and ends with the constructor.
Router::Router(RouteTable table, NavigatorKey rootNavigatorKey, QObject* parent)
    : QObject(parent)
    , m_table(std::move(table))
    , m_matcher(m_table)
    , m_rootKey(std::move(rootNavigatorKey))
{}

Router::~Router() = default;

PageStack* Router::rootView() const
{
    return m_root;
}

UrlLauncher& Router::urlLauncher() const
{
    return m_urlLauncher ? *m_urlLauncher : UrlLauncher::system();
}

// Starts at the widget itself and climbs its parents; null when no page stack is among them.
Router* Router::of(const QWidget* context)
{
    for (const QWidget* current = context; current; current = current->parentWidget()) {
        if (const auto* stack = qobject_cast<const PageStack*>(current)) {
            return stack->router();
        }
    }
    return nullptr;
}

// A second call returns the existing view and ignores its arguments. The context is kept as a
// pointer and has to outlive the router's use of it.
PageStack* Router::createRootView(AppContext& context, QWidget* parent)
{
    if (m_root) {
        return m_root;
    }
    m_context = &context;
    m_root = new PageStack(*this, m_rootKey, parent);
    QCoreApplication::instance()->installEventFilter(this);
    // Comes after m_context and m_root are set: go() does nothing without a root, and page
    // builders get the context by reference.
    go(m_table.initialLocation);
    return m_root;
}

// Does not return null: a missing builder, a null page or an exception gives an error entry
// instead.
std::unique_ptr<RouteEntry> Router::buildEntry(const RouteMatchList& list, int index)
{
    const RouteMatch& match = list.matches.at(index);
    RouteState state = list.stateFor(index);
    QWidget* page = nullptr;
    QString error;
    try {
        page = match.route->builder ? match.route->builder(*m_context, state) : nullptr;
        if (!page) {
            error = QStringLiteral("No page for location: ") + list.location;
        }
    } catch (...) {
        error = describeException(std::current_exception());
    }
    if (!page) {
        qWarning().noquote() << "Failed to build the page of" << list.location + QLatin1Char(':')
                             << error;
        // The match itself succeeded, so the list carries no error text; the reason found here is
        // filled in.
        RouteState errorState = list.errorState();
        errorState.error = error;
        return buildErrorEntry(errorState);
    }
    auto entry = std::make_unique<RouteEntry>();
    entry->page = page;
    entry->state = std::move(state);
    entry->route = match.route;
    entry->options = match.route->page;
    entry->pageKey = pageKeyFor(list, index);
    return entry;
}

// Falls back to a plain label when the error builder is absent, throws or returns null. The
// entry's route stays null, so syncStack() and replace() do not take it for the page of a matched
// route.
std::unique_ptr<RouteEntry> Router::buildErrorEntry(const RouteState& state)
{
    QWidget* page = nullptr;
    if (m_table.errorBuilder) {
        try {
            page = m_table.errorBuilder(*m_context, state);
        } catch (...) {
            qWarning().noquote() << "Failed to build the error page:"
                                 << describeException(std::current_exception());
        }
    }
    if (!page) {
        page = new QLabel(state.error);
    }
    auto entry = std::make_unique<RouteEntry>();
    entry->page = page;
    entry->state = state;
    entry->pageKey = QStringLiteral("error|") + state.location;
    return entry;
}

void Router::ensureShell()
{
    if (m_shell || !m_table.shell) {
        return;
    }
    QList<PageStack*> branches;
    // The branch stacks exist before the shell is built, because its builder receives the state
    // that refers to them.
    for (const ShellBranchDefinition& branch : m_table.shell->branches) {
        auto* stack = new PageStack(*this, branch.navigatorKey);
        branches.append(stack);
        m_branches.append(stack);
    }
    m_shellState = std::make_unique<ShellNavigationState>(*this, branches);
    m_shell = m_table.shell->builder(*m_context, *m_shellState);
}

// Wraps the same shell widget again after it has left the root stack, so its branches come back
// with their pages.
std::unique_ptr<RouteEntry> Router::shellEntry()
{
    ensureShell();
    auto entry = std::make_unique<RouteEntry>();
    entry->view = m_shell;
    entry->page = m_shell;
    entry->options.transition = PageTransitionKind::fade;
    entry->pageKey = QStringLiteral("shell");
    entry->persistent = true;
    return entry;
}

// Fills a branch that has no pages yet and leaves a used one alone. Matches that belong to another
// navigator are dropped; if the start location fails to resolve, the branch stays empty.
void Router::ensureBranch(int index)
{
    PageStack* stack = m_branches.value(index);
    if (!stack || !stack->isEmpty()) {
        return;
    }
    const RouteMatchList list =
        m_matcher.resolve(m_matcher.branchInitialLocation(index), QVariant());
    QList<int> indices;
    for (int i = 0; i < list.matches.size(); ++i) {
        if (list.matches.at(i).navigator == index) {
            indices.append(i);
        }
    }
    syncStack(*stack, list, indices, false);
}

// Keeps the longest common run of entries from the bottom and rebuilds the rest. With a stack of
// shell, A, B and a wanted shell, A, C, keep ends at 2: B is cut off and C is pushed, while the
// shell and A keep their widgets.
void Router::syncStack(PageStack& stack, const RouteMatchList& list, const QList<int>& indices,
                       bool withShell)
{
    // Shell (-1) and match indices, bottom first.
    QList<int> wanted;
    if (withShell) {
        wanted.append(-1);
    }
    wanted.append(indices);

    int keep = 0;
    while (keep < wanted.size() && keep < stack.count()) {
        RouteEntry* entry = stack.entryAt(keep);
        const int index = wanted.at(keep);
        if (index < 0) {
            if (!entry->persistent) {
                break;
            }
        } else {
            if (entry->route != list.matches.at(index).route ||
                entry->pageKey != pageKeyFor(list, index)) {
                break;
            }
            // An equal key can still come with a new query or extra value, so the kept entry gets
            // the fresh state.
            entry->state = list.stateFor(index);
        }
        ++keep;
    }
    const bool pushes = keep < wanted.size();
    // The flag is true here just when nothing will be pushed, and below just for the last push
    // over a stack that is not empty, so at most one call in a sync gets true.
    stack.truncate(keep, !pushes);
    for (int i = keep; i < wanted.size(); ++i) {
        const int index = wanted.at(i);
        auto entry = index < 0 ? shellEntry() : buildEntry(list, index);
        stack.push(std::move(entry), i == wanted.size() - 1 && stack.count() > 0);
    }
}

bool Router::shellOnTop() const
{
    return m_root && m_root->top() && m_root->top()->persistent;
}

// The stack the user is working in: the current branch while the shell is on top and that branch
// has pages, otherwise the root stack. Null before the root view exists.
PageStack* Router::topStack() const
{
    if (shellOnTop() && m_shellState) {
        PageStack* branch = m_shellState->branch(m_shellState->currentIndex());
        if (branch && !branch->isEmpty()) {
            return branch;
        }
    }
    return m_root;
}

RouteEntry* Router::topEntry() const
{
    PageStack* stack = topStack();
    return stack ? stack->top() : nullptr;
}

// Takes its arguments by value because the coroutine's frame can outlive the caller's. An
// exception from open() is held in the task and thrown when that is awaited.
QCoro::Task<QVariant> Router::push(QString location, QVariant extra)
{
    std::shared_ptr<RouteCompletion> completion = open(location, extra);
    auto waiting = RouteCompletion::wait(std::move(completion));
    co_return co_await std::move(waiting);
}

// Adds the location's last page alone, without its parents. It goes into a branch just when the
// shell is on top; otherwise, and for errors, it lands on the root stack.
std::shared_ptr<RouteCompletion> Router::open(const QString& location, const QVariant& extra)
{
    if (!m_root) {
        throw std::logic_error("The router has no root view");
    }
    const RouteMatchList list = m_matcher.resolve(location, extra);
    std::unique_ptr<RouteEntry> entry;
    PageStack* target = m_root;
    if (list.isError()) {
        entry = buildErrorEntry(list.errorState());
    } else {
        const int leaf = int(list.matches.size()) - 1;
        const int navigator = list.matches.at(leaf).navigator;
        if (navigator >= 0 && shellOnTop() && m_branches.value(navigator)) {
            m_shellState->setCurrentIndex(navigator);
            // Gives an unused branch its start page first, so the new page has something below it
            // to go back to.
            ensureBranch(navigator);
            target = m_branches.value(navigator);
        }
        entry = buildEntry(list, leaf);
    }
    // Taken before the entry is moved into the stack; the pointer here is null afterwards.
    std::shared_ptr<RouteCompletion> completion = entry->completion;
    target->push(std::move(entry), true);
    announce();
    return completion;
}

void Router::go(const QString& location, const QVariant& extra)
{
    if (!m_root) {
        return;
    }
    const RouteMatchList list = m_matcher.resolve(location, extra);
    if (list.isError()) {
        // The error page replaces the whole root stack, so canPop() is false while it stands
        // alone.
        m_root->truncate(0, false);
        m_root->push(buildErrorEntry(list.errorState()), true);
        announce();
        return;
    }
    QList<int> rootIndices;
    QList<int> branchIndices;
    int branch = -1;
    // Shares the chain out between the stacks. If a branch route has a child on the root
    // navigator, the navigators are 0 and -1: the branch gets match 0, and the root stack gets the
    // shell with match 1 above it.
    for (int i = 0; i < list.matches.size(); ++i) {
        const int navigator = list.matches.at(i).navigator;
        if (navigator < 0) {
            rootIndices.append(i);
        } else {
            branch = navigator;
            branchIndices.append(i);
        }
    }
    const bool withShell = branch >= 0 && m_table.shell;
    if (withShell) {
        // Creates the branch stacks used in the next lines; the branch then has its pages before
        // the root stack brings the shell up.
        ensureShell();
        m_shellState->setCurrentIndex(branch);
        syncStack(*m_branches.value(branch), list, branchIndices, false);
    }
    syncStack(*m_root, list, rootIndices, withShell);
    announce();
}

void Router::replace(const QString& location, const QVariant& extra)
{
    PageStack* stack = topStack();
    RouteEntry* top = stack ? stack->top() : nullptr;
    // The shell is the top entry when its current branch is empty; it must not be replaced, so
    // go() takes over.
    if (!top || top->persistent) {
        go(location, extra);
        return;
    }
    const RouteMatchList list = m_matcher.resolve(location, extra);
    std::unique_ptr<RouteEntry> entry;
    if (list.isError()) {
        entry = buildErrorEntry(list.errorState());
    } else {
        const int leaf = int(list.matches.size()) - 1;
        if (top->route && top->route == list.matches.at(leaf).route) {
            top->state = list.stateFor(leaf);
            // The key moves with the state, so that a later go() to this location recognises the
            // page.
            top->pageKey = pageKeyFor(list, leaf);
            announce();
            return;
        }
        entry = buildEntry(list, leaf);
    }
    // The new entry's own completion is not passed on; it was created here and has no waiter.
    stack->replaceTopPage(entry->page, entry->state, entry->route, entry->options, entry->pageKey);
    announce();
}

// While the shell is on top, the branch alone decides: with one page left there the answer is
// false, even if the root stack has entries under the shell.
bool Router::canPop() const
{
    if (!m_root || m_root->isEmpty()) {
        return false;
    }
    if (shellOnTop()) {
        const PageStack* stack = topStack();
        return stack != m_root && stack->count() > 1;
    }
    return m_root->count() > 1;
}

void Router::pop(const QVariant& result)
{
    if (!canPop()) {
        return;
    }
    topStack()->pop(result, true);
    announce();
}

bool Router::isTopPage(const QWidget* widget) const
{
    const RouteEntry* top = topEntry();
    return widget && top && top->view && (top->view == widget || top->view->isAncestorOf(widget));
}

// False tells a page that it is no longer on top, so a late request to close does not pop a
// different page.
bool Router::popPage(const QWidget* page, const QVariant& result)
{
    if (!isTopPage(page) || !canPop()) {
        return false;
    }
    pop(result);
    return true;
}

// The page is asked first, even when nothing can be popped. If it has already been deleted, the
// guarded pointer is null and the cast gives null.
void Router::back()
{
    if (RouteEntry* top = topEntry()) {
        if (auto* interceptor = dynamic_cast<BackInterceptor*>(top->page.data())) {
            if (interceptor->interceptBack()) {
                return;
            }
        }
    }
    if (canPop()) {
        pop();
    }
}

// Choosing the current branch again cuts it back to its first page; another branch shows the pages
// it had. Does nothing while a root page covers the shell.
void Router::goBranch(int index)
{
    if (!m_shellState || !m_branches.value(index) || !shellOnTop()) {
        return;
    }
    if (index == m_shellState->currentIndex()) {
        m_branches.value(index)->truncate(1, true);
    } else {
        m_shellState->setCurrentIndex(index);
        ensureBranch(index);
    }
    announce();
}

QString Router::currentLocation() const
{
    const RouteEntry* top = topEntry();
    return top ? top->state.location : QString();
}

// Branches are searched before the root stack, and the shell's entry is passed over because its
// state is empty.
std::optional<RouteState> Router::stateOf(const QWidget* widget) const
{
    for (const auto& branch : m_branches) {
        if (!branch) {
            continue;
        }
        if (const int index = branch->indexOfWidget(widget); index >= 0) {
            return branch->entryAt(index)->state;
        }
    }
    if (m_root) {
        if (const int index = m_root->indexOfWidget(widget); index >= 0) {
            const RouteEntry* entry = m_root->entryAt(index);
            if (!entry->persistent) {
                return entry->state;
            }
        }
    }
    return std::nullopt;
}

void Router::announce()
{
    const QString location = currentLocation();
    if (location == m_lastLocation) {
        return;
    }
    // Stored before the signal, so a slot that navigates again is compared with this location.
    m_lastLocation = location;
    Q_EMIT locationChanged(location);
}

bool Router::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The filter sits on the application and sees events for objects that are not widgets, such as
    // native window objects; skipping those keeps the cast below valid.
    if ((type != QEvent::MouseButtonPress && type != QEvent::KeyPress) || !m_root ||
        !watched->isWidgetType()) {
        return QObject::eventFilter(watched, event);
    }
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* window = m_root->window();
    if (type == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // isAncestorOf() stops at window borders, so a press in a separate dialog is left to that
        // dialog.
        if (mouse->button() == Qt::BackButton &&
            (widget == window || window->isAncestorOf(widget))) {
            back();
            return true;
        }
    } else {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Alt+Left is back before any widget of the pages sees it (a button would move the
        // focus with it); Esc with no focus widget lands on the window itself.
        if ((isNavigationBack(*key) && m_root->isAncestorOf(widget)) ||
            (widget == window && window != m_root &&
             (isEscapeBack(*key) || isNavigationBack(*key)))) {
            back();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
