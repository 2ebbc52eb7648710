#include "theme/theme_restyler.h"

#include "theme/theme_style_sheets.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

constexpr int kColours = 1;
constexpr int kSheet = 2;
constexpr int kTextSizes = 4;

int bitsOf(ThemeRestyler::Change change)
{
    return (change.colours ? kColours : 0) | (change.sheet ? kSheet : 0) |
           (change.textSizes ? kTextSizes : 0);
}

ThemeRestyler::Change changeOf(int bits)
{
    return {(bits & kColours) != 0, (bits & kSheet) != 0, (bits & kTextSizes) != 0};
}

} // namespace

ThemeRestyler::ThemeRestyler(QObject* parent)
    : QObject(parent)
{}

ThemeRestyler& ThemeRestyler::of(QApplication& app)
{
    if (auto* found = app.findChild<ThemeRestyler*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *found;
    }
    return *new ThemeRestyler(&app);
}

void ThemeRestyler::restyle(Change change)
{
    if (!change.any()) {
        return;
    }
    QWidgetList visible;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        collect(window, change, visible);
    }
    run(visible, change);
}

void ThemeRestyler::deferUntilShown(QWidget* widget, Change change)
{
    const int bits = bitsOf(change);
    if (!widget || bits == 0) {
        return;
    }
    int& pending = m_pending[widget];
    if (pending == 0) {
        widget->installEventFilter(this);
        connect(widget, &QObject::destroyed, this, &ThemeRestyler::forget);
    }
    pending |= bits;
}

void ThemeRestyler::forget(QObject* widget)
{
    m_pending.remove(widget);
}

bool ThemeRestyler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        catchUp(static_cast<QWidget*>(watched));
    }
    return QObject::eventFilter(watched, event);
}

void ThemeRestyler::collect(QWidget* root, Change change, QWidgetList& visible)
{
    QWidgetList stack{root};
    while (!stack.isEmpty()) {
        QWidget* widget = stack.takeLast();
        // Nothing below a hidden widget is on screen: the whole part waits for its showing.
        if (!widget->isVisible()) {
            deferUntilShown(widget, change);
            continue;
        }
        visible.append(widget);
        for (QObject* child : widget->children()) {
            // Windows among the children are restyled as top-level widgets of their own.
            if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow()) {
                stack.append(static_cast<QWidget*>(child));
            }
        }
    }
}

void ThemeRestyler::run(const QWidgetList& widgets, Change change)
{
    auto* app = qobject_cast<QApplication*>(parent());
    if (!app) {
        return;
    }
    if (change.sheet) {
        ThemeStyleSheets::of(*app).restyle(widgets, change.colours);
    }
    if (change.textSizes) {
        // Widgets style their texts from the theme when told of a theme change (followTheme and
        // changeEvent). New sizes alone bring neither a palette nor a style change, so each
        // widget is told of a style change directly: it lays itself out again, without the
        // repolish that a platform theme change would cost it.
        for (QWidget* widget : widgets) {
            QEvent styleChange(QEvent::StyleChange);
            QCoreApplication::sendEvent(widget, &styleChange);
        }
    }
}

void ThemeRestyler::catchUp(QWidget* widget)
{
    const auto found = m_pending.constFind(widget);
    if (found == m_pending.cend()) {
        return;
    }
    const int bits = *found;
    m_pending.erase(found);
    widget->removeEventFilter(this);
    disconnect(widget, &QObject::destroyed, this, &ThemeRestyler::forget);
    // Children are shown before their parent hears of its own showing: a waiting ancestor in
    // the same window is being shown too and takes this part with its own, right after.
    for (QWidget* inner = widget; !inner->isWindow() && inner->parentWidget();
         inner = inner->parentWidget()) {
        if (const auto ancestor = m_pending.find(inner->parentWidget());
            ancestor != m_pending.end()) {
            *ancestor |= bits;
            return;
        }
    }
    QWidgetList visible;
    const Change change = changeOf(bits);
    collect(widget, change, visible);
    run(visible, change);
}
