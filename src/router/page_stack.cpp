/*
 * Keeps route entries as child widgets that fill the stack, and animates the changes between them.
 * For an animated opaque page, push, pop and truncate end the running transition, take still
 * pictures, change the entries, let updateVisibility settle what shows and then lay an overlay on
 * top. The live widgets under the overlay are thus already in their final state, so a transition
 * can be cut short at any moment. Pages that are not opaque sit in a sheet frame and use no
 * overlay.
 */
#include "router/page_stack.h"

#include "router/back_interceptor.h"
#include "router/page_transition_overlay.h"
#include "router/route_sheet_frame.h"
#include "router/router.h"
#include "theme/pelorand_theme_context.h"

#include <QKeyEvent>
#include <QPainter>

PageStack::PageStack(Router& router, NavigatorKey key, QWidget* parent)
    : QWidget(parent)
    , m_router(&router)
    , m_key(std::move(key))
{
    setObjectName(QStringLiteral("page-stack-") + m_key.debugLabel);
}

PageStack::~PageStack()
{
    if (m_transition) {
        m_transition->finish();
    }
    for (auto& entry : m_entries) {
        entry->completion->complete();
    }
}

int PageStack::indexOfWidget(const QWidget* widget) const
{
    for (int i = 0; i < count(); ++i) {
        // isAncestorOf is false for the widget itself, hence the separate comparison.
        const QWidget* view = m_entries[i]->view;
        if (view && (view == widget || view->isAncestorOf(widget))) {
            return i;
        }
    }
    return -1;
}

bool PageStack::animationsEnabled() const
{
    return m_router && m_router->animationsEnabled() && isVisible();
}

// An opaque page is its own view. Any other gets a frame, whose dismissal goes through the router
// instead of changing the stack directly.
QWidget* PageStack::wrap(QWidget* page, const RoutePageOptions& options)
{
    if (options.opaque) {
        return page;
    }
    auto* frame = new RouteSheetFrame(page, options, this, m_router);
    connect(frame, &RouteSheetFrame::dismissRequested, this, [this, frame] {
        if (m_router) {
            m_router->popPage(frame);
        }
    });
    return frame;
}

// A view made earlier is used again. Changing a widget's parent hides it, so updateVisibility has
// to follow before the page can be seen.
void PageStack::adopt(RouteEntry& entry)
{
    if (!entry.view) {
        entry.view = wrap(entry.page, entry.options);
    }
    if (entry.view->parentWidget() != this) {
        entry.view->setParent(this);
    }
    entry.view->setGeometry(rect());
}

void PageStack::push(std::unique_ptr<RouteEntry> entry, bool animate)
{
    // The first page has nothing to move over and appears at once.
    const bool transition = animate && animationsEnabled() && !m_entries.empty() &&
                            entry->options.transition != PageTransitionKind::none;
    // A sheet slides in by itself; any other page moves in over a picture of what lies below.
    const bool overlay = transition && entry->options.opaque;
    // The old overlay is a child of the stack and would otherwise be painted into the picture of
    // what lies below.
    if (overlay) {
        finishTransition();
    }
    const QPixmap below = overlay ? picture(this, m_belowPicture) : QPixmap();
    adopt(*entry);
    QWidget* view = entry->view;
    if (auto* sheet = qobject_cast<RouteSheetFrame*>(view)) {
        sheet->setAnimated(transition);
    }
    m_entries.push_back(std::move(entry));
    updateVisibility();
    if (overlay) {
        startTransition(below, picture(view, m_movingPicture), true, m_entries.back()->options);
    }
}

void PageStack::pop(const QVariant& result, bool animate)
{
    if (m_entries.empty()) {
        return;
    }
    // The entry leaves the stack before it is completed, so whatever the completion sets off finds
    // the stack without it.
    std::unique_ptr<RouteEntry> entry = std::move(m_entries.back());
    m_entries.pop_back();
    const bool transition = animate && animationsEnabled() && entry->view &&
                            entry->options.transition != PageTransitionKind::none;
    const bool overlay = transition && entry->options.opaque;
    if (overlay) {
        finishTransition();
    }
    // Taken before release hides the view. The options are copied for the same reason: release
    // consumes the entry.
    const QPixmap moving = overlay ? picture(entry->view, m_movingPicture) : QPixmap();
    const RoutePageOptions options = entry->options;
    release(std::move(entry), result, transition);
    updateVisibility();
    if (overlay) {
        startTransition(QPixmap(), moving, false, options);
    }
}

void PageStack::truncate(int keep, bool animate)
{
    if (count() <= keep) {
        return;
    }
    const bool transition = animate && animationsEnabled() && top()->view &&
                            top()->options.transition != PageTransitionKind::none;
    const bool overlay = transition && top()->options.opaque;
    if (overlay) {
        finishTransition();
    }
    const QPixmap moving = overlay ? picture(top()->view, m_movingPicture) : QPixmap();
    const RoutePageOptions options = top()->options;
    bool first = true;
    // Entries complete from the top down: with five entries and keep at 2, the fifth goes first
    // and may animate, then the fourth and third go without animation.
    while (count() > keep) {
        std::unique_ptr<RouteEntry> entry = std::move(m_entries.back());
        m_entries.pop_back();
        // Only the page on top was seen; the ones below it go at once.
        release(std::move(entry), QVariant(), transition && std::exchange(first, false));
    }
    updateVisibility();
    // With keep at 0 no page is left to reveal, so the overlay is left out.
    if (overlay && !m_entries.empty()) {
        startTransition(QPixmap(), moving, false, options);
    }
}

void PageStack::replaceTopPage(QWidget* page, const RouteState& state, const RouteDefinition* route,
                               const RoutePageOptions& options, const QString& pageKey)
{
    RouteEntry* entry = top();
    if (!entry) {
        return;
    }
    if (entry->view) {
        entry->view->hide();
        entry->view->deleteLater();
    }
    // Clearing the view makes adopt build one from the new page, with a sheet frame if the new
    // options ask for it.
    entry->view = nullptr;
    entry->page = page;
    entry->state = state;
    entry->route = route;
    entry->options = options;
    entry->pageKey = pageKey;
    // From now on release deletes the page when its entry goes.
    entry->persistent = false;
    adopt(*entry);
    updateVisibility();
}

// Waiting code is answered first, then the view goes. A persistent page outside a sheet is only
// hidden: it stays a child of the stack and can be shown again.
void PageStack::release(std::unique_ptr<RouteEntry> entry, const QVariant& result, bool animate)
{
    entry->completion->complete(result);
    if (!entry->view) {
        return;
    }
    if (auto* sheet = qobject_cast<RouteSheetFrame*>(entry->view.data())) {
        // It stays over the pages below while it slides out, then deletes itself.
        m_leavingSheets.append(sheet);
        sheet->leave(animate);
        return;
    }
    entry->view->hide();
    if (!entry->persistent) {
        // Later: the page may be running the handler that popped it.
        entry->view->deleteLater();
    }
}

// Walks down from the top and shows views up to and including the first opaque one. With A and B
// opaque and C a sheet on top, C and B are shown and A is hidden.
void PageStack::updateVisibility()
{
    bool covered = false;
    for (int i = count() - 1; i >= 0; --i) {
        QWidget* view = m_entries[i]->view;
        if (!view) {
            continue;
        }
        if (covered) {
            view->hide();
            continue;
        }
        view->setGeometry(rect());
        view->show();
        covered = m_entries[i]->options.opaque;
    }
    // Lower pages first so that the top one stays above.
    for (int i = 0; i < count(); ++i) {
        // isVisibleTo asks whether the view would show if the stack did, so the order is also
        // right while the stack itself is hidden.
        if (QWidget* view = m_entries[i]->view; view && view->isVisibleTo(this)) {
            view->raise();
        }
    }
    // Sheets that have deleted themselves read as null here and must go before the loop uses the
    // pointers.
    m_leavingSheets.removeAll(nullptr);
    for (const QPointer<QWidget>& sheet : std::as_const(m_leavingSheets)) {
        sheet->raise();
    }
    // Raised last, since the overlay has to cover the pages and the leaving sheets.
    if (m_transition) {
        m_transition->raise();
    }
    // Focus already inside the top view stays where it is. Otherwise the view takes it, so that
    // keys reach the top page and, when unhandled there, this stack.
    if (RouteEntry* entry = top();
        entry && entry->view && isVisible() && !entry->view->isAncestorOf(focusWidget())) {
        entry->view->setFocus(Qt::OtherFocusReason);
    }
}

// The buffer is sized in device pixels: a widget of 800 by 600 at ratio 1.5 needs 1200 by 900. The
// returned pixmap shares the buffer's data, so a push, which needs two pictures at once, uses two
// buffers, and an overlay must let go of its pictures before the next painting can reuse the
// memory.
QPixmap PageStack::picture(QWidget* widget, QPixmap& buffer)
{
    const qreal ratio = widget->devicePixelRatioF();
    const QSize pixels = (QSizeF(widget->size()) * ratio).toSize();
    if (buffer.size() != pixels || buffer.devicePixelRatio() != ratio) {
        buffer = QPixmap(pixels);
        buffer.setDevicePixelRatio(ratio);
    }
    // Clears the last picture, which would show through wherever the widget paints nothing.
    buffer.fill(Qt::transparent);
    widget->render(&buffer, QPoint(), QRegion(),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    return buffer;
}

void PageStack::finishTransition()
{
    if (m_transition) {
        m_transition->finish();
    }
}

void PageStack::startTransition(const QPixmap& below, const QPixmap& moving, bool forward,
                                const RoutePageOptions& options)
{
    finishTransition();
    m_transition = new PageTransitionOverlay(this, below, moving, forward, options);
    m_transition->start();
}

void PageStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Pictures of the old size would be made anew at the next transition anyway.
    m_belowPicture = QPixmap();
    m_movingPicture = QPixmap();
    for (auto& entry : m_entries) {
        if (entry->view) {
            entry->view->setGeometry(rect());
        }
    }
    // The overlay's pictures and geometry belong to the old size; ending it uncovers the live
    // pages.
    if (m_transition) {
        m_transition->finish();
    }
}

// Unhandled keys climb from the focused widget to its parents, so a page can use Esc itself by
// accepting it.
void PageStack::keyPressEvent(QKeyEvent* event)
{
    if ((isEscapeBack(*event) || isNavigationBack(*event)) && m_router) {
        m_router->back();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
