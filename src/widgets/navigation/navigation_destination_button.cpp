#include "widgets/navigation/navigation_destination_button.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr QSizeF kRailIndicator(56, 32);
constexpr QSizeF kBarIndicator(64, 32);
constexpr int kRailHeight = 72;
constexpr int kRailWidth = 80;
constexpr int kBarHeight = 80;
constexpr int kIconSize = 24;

} // namespace

NavigationDestinationButton::NavigationDestinationButton(Placement placement, const QString& label,
                                                         QWidget* icon, QWidget* selectedIcon,
                                                         QWidget* parent)
    : QAbstractButton(parent)
    , m_placement(placement)
    , m_icon(icon)
    , m_selectedIcon(selectedIcon)
{
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    for (QWidget* widget : {icon, selectedIcon}) {
        widget->setParent(this);
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (placement == Placement::rail) {
        setFixedSize(kRailWidth, kRailHeight);
    } else {
        setFixedHeight(kBarHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    checkStateSet();
}

QSize NavigationDestinationButton::sizeHint() const
{
    return m_placement == Placement::rail ? QSize(kRailWidth, kRailHeight)
                                          : QSize(kRailWidth, kBarHeight);
}

QRectF NavigationDestinationButton::indicatorRect() const
{
    const QSizeF size = m_placement == Placement::rail ? kRailIndicator : kBarIndicator;
    const double top = m_placement == Placement::rail ? 6 : 12;
    return {(width() - size.width()) / 2.0, top, size.width(), size.height()};
}

QRectF NavigationDestinationButton::labelRect() const
{
    const QRectF indicator = indicatorRect();
    return {0, indicator.bottom() + 4, double(width()), 16};
}

void NavigationDestinationButton::placeIcons()
{
    const QPointF centre = indicatorRect().center();
    for (QWidget* widget : {m_icon.data(), m_selectedIcon.data()}) {
        if (widget) {
            widget->move(qRound(centre.x() - widget->width() / 2.0),
                         qRound(centre.y() - widget->height() / 2.0));
        }
    }
}

void NavigationDestinationButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeIcons();
}

void NavigationDestinationButton::checkStateSet()
{
    if (m_icon) {
        m_icon->setVisible(!isChecked());
    }
    if (m_selectedIcon) {
        m_selectedIcon->setVisible(isChecked());
    }
    update();
}

void NavigationDestinationButton::nextCheckState()
{
    // The shell decides which destination is selected.
}

QString NavigationDestinationButton::toolTipAt(const QPoint& position) const
{
    // The icons let the pointer through, so their parts cannot take the tooltip event.
    for (const QWidget* icon : {m_icon.data(), m_selectedIcon.data()}) {
        if (!icon || !icon->isVisible()) {
            continue;
        }
        for (const QWidget* part : icon->findChildren<QWidget*>()) {
            if (part->isVisible() && !part->toolTip().isEmpty() &&
                QRect(part->mapTo(this, QPoint(0, 0)), part->size()).contains(position)) {
                return part->toolTip();
            }
        }
    }
    return {};
}

bool NavigationDestinationButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        if (!tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
    }
    return QAbstractButton::event(event);
}

void NavigationDestinationButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavigationDestinationButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NavigationDestinationButton::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QRectF indicator = indicatorRect();
    const double radius = indicator.height() / 2;
    painter.setPen(Qt::NoPen);
    if (isChecked()) {
        painter.setBrush(s.secondaryContainer);
        painter.drawRoundedRect(indicator, radius, radius);
    }
    if (isDown() || m_hovered) {
        painter.setBrush(withAlpha(isChecked() ? s.onSecondaryContainer : s.onSurface,
                                   stateLayer::opacity(isDown())));
        painter.drawRoundedRect(indicator, radius, radius);
    }
    if (focusRing::showsFor(*this)) {
        focusRing::paint(painter, indicator.adjusted(-3, -3, 3, 3), radius + 3, s.primary);
    }

    QFont font = PelorandThemeContext::font(this, TextRole::labelMedium);
    font.setWeight(isChecked() ? QFont::Bold : QFont::Medium);
    painter.setFont(font);
    painter.setPen(isChecked() ? s.onSurface : s.onSurfaceVariant);
    painter.drawText(labelRect(), Qt::AlignHCenter | Qt::AlignTop, text());
}

NavigationGlyphIcon::NavigationGlyphIcon(appIcons::Glyph glyph, bool selected, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_selected(selected)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kIconSize, kIconSize);
}

void NavigationGlyphIcon::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    appIcons::paint(painter, rect(), m_glyph,
                    m_selected ? s.onSecondaryContainer : s.onSurfaceVariant, kIconSize);
}
