/*
 * Wraps a page in a sheet whose closing is decided outside it. A call to done() just emits
 * dismissRequested(), until leave() sets m_leaving; after that the same call reaches SheetHost and
 * the sheet closes.
 */
#include "router/route_sheet_frame.h"

#include "router/router.h"
#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"

#include <QMouseEvent>

RouteSheetFrame::RouteSheetFrame(QWidget* page, const RoutePageOptions& options, QWidget* navigator,
                                 Router* router)
    : SheetHost(navigator, QStringLiteral("route-sheet"), Cover::parent)
    , m_page(page)
    , m_options(options)
{
    setObjectName(QStringLiteral("route-sheet-frame"));
    setAccessibleDescription(options.barrierLabel);
    setDurations(options.forwardMs, options.reverseMs);
    if (options.sheetSetup) {
        options.sheetSetup(*this);
    }
    addContent(page, 1);
    // The guarded pointer lets the sheet outlive the router; the handler then returns true without
    // doing anything.
    setBackHandler([router = QPointer<Router>(router)] {
        if (router) {
            router->back();
        }
        return true;
    });
}

void RouteSheetFrame::leave(bool animated)
{
    if (m_leaving) {
        return;
    }
    // Set before done() so that a call arriving from now on closes the sheet instead of asking
    // again, and a second leave() has no effect.
    m_leaving = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose);
    setAnimated(animated);
    SheetHost::done(Rejected);
}

void RouteSheetFrame::done(int result)
{
    if (m_leaving) {
        SheetHost::done(result);
        return;
    }
    Q_EMIT dismissRequested();
}

QColor RouteSheetFrame::barrierColor() const
{
    return withAlpha(PelorandThemeContext::semanticColors(this).scrim, m_options.barrierOpacity);
}

void RouteSheetFrame::mousePressEvent(QMouseEvent* event)
{
    // Clicks beside the card are accepted even when they may not dismiss the sheet.
    if (!card()->geometry().contains(event->position().toPoint())) {
        event->accept();
        // As Esc does: through the back handler, which lets a page that would lose something
        // ask first.
        if (m_options.barrierDismissible) {
            handleBack();
        }
        return;
    }
    SheetHost::mousePressEvent(event);
}
