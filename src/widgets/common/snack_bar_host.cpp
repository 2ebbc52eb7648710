/*
 * Keeps at most one snack bar on a host widget and creates, places, times and removes it.
 * showSnackBar() clears the current bar, settles the width, places the new bar before showing it
 * and starts a single-shot timer, whose timeout leads to hideCurrentSnackBar(). While a bar is up,
 * an event filter on the host places it again after a resize and raises it after a child is added.
 * Code that has just a widget at hand finds the host through of().
 */
#include "widgets/common/snack_bar_host.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/floating_snack_bar.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Set on a widget that snack bars keep clear of.
constexpr char kKeepClearProperty[] = "snackBarKeepsClear";

} // namespace

// The host widget becomes the parent, which ties the lifetimes together; hostWidget() and of()
// both rely on that link.
SnackBarHost::SnackBarHost(QWidget* host)
    : QObject(host)
{
    setObjectName(QStringLiteral("snack-bar-host"));
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kDisplayTimeMs);
    connect(m_timer, &QTimer::timeout, this, &SnackBarHost::hideCurrentSnackBar);
    host->installEventFilter(this);
}

QWidget* SnackBarHost::hostWidget() const
{
    return qobject_cast<QWidget*>(parent());
}

void SnackBarHost::setDisplayTime(int milliseconds)
{
    m_displayTimeMs = milliseconds;
    m_timer->setInterval(milliseconds);
}

SnackBarHost* SnackBarHost::of(const QWidget* context)
{
    // The search starts at the context itself and looks at direct children, so a host deeper
    // inside a sibling is not picked up. It does not stop at windows: a dialog without a host
    // finds its parent's.
    for (const QWidget* current = context; current; current = current->parentWidget()) {
        if (auto* host = current->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly)) {
            return host;
        }
    }
    return nullptr;
}

std::optional<int> SnackBarHost::barWidth(std::optional<double> screenWidth, int maxWidth)
{
    if (!screenWidth) {
        return maxWidth;
    }
    // With a maximum of 480, a screen width of 400 gives 368 and one of 1000 gives 480. A width of
    // 32 leaves 0 and gives nothing, as does one that is not finite.
    const double available = *screenWidth - 32.0;
    if (!std::isfinite(available) || available <= 0) {
        return std::nullopt;
    }
    return static_cast<int>(std::min<double>(maxWidth, available));
}

void SnackBarHost::showSnackBar(const QString& message, int maxWidth)
{
    showSnackBar(message, FloatingSnackBarOptions{}, 0, maxWidth);
}

void SnackBarHost::showSnackBar(const QString& message, const FloatingSnackBarOptions& options,
                                int displayTimeMs, int maxWidth)
{
    QWidget* host = hostWidget();
    if (!host) {
        return;
    }
    // m_current can hold one bar, so the old one must go before the pointer is overwritten, or
    // nothing would hide it any more.
    hideCurrentSnackBar();
    const std::optional<int> width = barWidth(host->width(), maxWidth);
    // The width is settled here once; a later resize moves the bar but does not recompute its
    // width.
    m_currentWidth = width.value_or(PelorandThemeContext::theme(host)->snackBarTheme.width);
    auto* bar = new FloatingSnackBar(message, options, host);
    m_current = bar;
    if (options.onAction) {
        // The callback is copied into the lambda because the options belong to the caller and may
        // be gone when the action is triggered.
        connect(bar, &FloatingSnackBar::actionTriggered, this,
                [this, bar, onAction = options.onAction] {
                    onAction();
                    if (m_current == bar) {
                        hideCurrentSnackBar();
                    }
                });
    }
    place();
    bar->show();
    bar->raise();
    bar->fadeIn();
    m_timer->start(displayTimeMs > 0 ? displayTimeMs : m_displayTimeMs);
}

void SnackBarHost::hideCurrentSnackBar()
{
    m_timer->stop();
    if (m_current) {
        m_current->hide();
        // Deletion is deferred because this can run inside the bar's own actionTriggered signal.
        // The bar is hidden at once, and clearing m_current keeps place() from touching it
        // meanwhile.
        m_current->deleteLater();
    }
    m_current = nullptr;
}

void SnackBarHost::place()
{
    QWidget* host = hostWidget();
    if (!m_current || !host) {
        return;
    }
    const SnackBarThemeData& theme = PelorandThemeContext::theme(host)->snackBarTheme;
    // The bar paints its shadow inside a margin around its own rectangle.
    const int shadow = FloatingSnackBar::kShadowMargin;
    const int outerWidth = m_currentWidth + 2 * shadow;
    const int outerHeight = m_current->heightForWidth(outerWidth);
    const int x = (host->width() - outerWidth) / 2;
    int bottom = host->height() - theme.margin.bottom();
    // The band spans the host's full height, so a widget beside the bar does not lift it, however
    // low it stands.
    const QRect band(x, 0, outerWidth, host->height());
    for (const QWidget* widget : host->findChildren<QWidget*>()) {
        if (!widget->property(kKeepClearProperty).toBool() || !widget->isVisible()) {
            continue;
        }
        // Marked widgets can be nested at any depth, so their position is mapped to the host's
        // coordinates before comparing.
        const QRect area(widget->mapTo(host, QPoint(0, 0)), widget->size());
        if (area.intersects(band) && area.top() < bottom) {
            // Starting from a bottom of 784, a widget with its top at 740 moves it to 732; another
            // at 760 then changes nothing.
            bottom = std::max(0, area.top() - kClearanceGap);
        }
    }
    // The lower shadow margin hangs below the bottom line, so that the visible rectangle, not its
    // shadow, ends there.
    const int y = bottom - outerHeight + shadow;
    m_current->setGeometry(x, y, outerWidth, outerHeight);
}

// The mark is read at each placement; setting it does not move a bar already shown.
void SnackBarHost::keepClear(QWidget* widget)
{
    widget->setProperty(kKeepClearProperty, true);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == hostWidget() && m_current) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::ChildAdded) {
            // Stays above pages added after it.
            QTimer::singleShot(0, m_current, [bar = m_current] { bar->raise(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void showFloatingSnackBarWithMessenger(SnackBarHost* messenger, const QString& message,
                                       int maxWidth)
{
    // Without a host the message is dropped silently, which is also what happens when of() finds
    // none.
    if (messenger) {
        messenger->showSnackBar(message, maxWidth);
    }
}

void showFloatingSnackBar(const QWidget* context, const QString& message, int maxWidth)
{
    showFloatingSnackBarWithMessenger(SnackBarHost::of(context), message, maxWidth);
}
