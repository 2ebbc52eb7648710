/*
 * Draws the floating pill with the page number and its round-ended companion buttons, and turns
 * clicks and keys on them into signals. PagePillSurface holds what they share: surface, hover,
 * ripple, focus ring and press tracking; a subclass adds its content in paintContent and its
 * signal in activate. The shadow is a separate sibling widget under the pill, which syncShadow
 * keeps aligned whenever event sees the pill move, resize, show, hide or change parent or
 * stacking. Its picture is rendered once offscreen and shared through the pixmap cache, so
 * repainting a pill does not blur anything again.
 */
#include "widgets/thread/page_pill.h"

#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/theme_hook.h"
#include "widgets/thread/page_picker_sheet.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// Used both by paintEvent and by the offscreen rendering of the shadow. The two have to agree,
// because the shadow is worked out for a pill of exactly this opacity lying on top.
constexpr double kSurfaceOpacity = 0.96;
constexpr double kOutlineOpacity = 0.7;
constexpr double kDisabledIconOpacity = 0.45;
constexpr int kRippleMs = 300;
constexpr int kShadowBlur = 10;
constexpr int kShadowOffsetY = 2;
constexpr double kShadowOpacity = 0.22;
// What the shadow takes around the pill's box: its blur on every side, moved down by its offset.
constexpr QMargins kShadowMargins(kShadowBlur, kShadowBlur - kShadowOffsetY, kShadowBlur,
                                  kShadowBlur + kShadowOffsetY);

constexpr int kPillIconSize = 18;
constexpr int kActionIconSize = 22;
constexpr int kPillLeftPadding = 14;
constexpr int kPillRightPadding = 16;
constexpr int kPillIconGap = 8;

// Shared by sizeHint and paintContent, so that the text is measured in the font it is drawn in.
QFont pillFont(const QWidget* widget)
{
    QFont font = PelorandThemeContext::font(widget, TextRole::labelLarge);
    font.setBold(true);
    return font;
}

// Digits all take the width of the widest one, so that a number keeps its width while it
// changes; other characters keep their own advance.
double digitSlot(const QFontMetricsF& metrics)
{
    double widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    }
    return widest;
}

// Advances by the same rule as drawTabular, so the measured width is the one the drawing takes. In
// "12 / 345" the five digits count one slot each, and the spaces and the slash their own widths.
double tabularWidth(const QFontMetricsF& metrics, const QString& text)
{
    const double slot = digitSlot(metrics);
    double width = 0;
    for (const QChar c : text) {
        width += c.isDigit() ? slot : metrics.horizontalAdvance(c);
    }
    return width;
}

void drawTabular(QPainter& painter, QPointF baseline, const QString& text)
{
    const QFontMetricsF metrics(painter.font());
    const double slot = digitSlot(metrics);
    double x = baseline.x();
    for (const QChar c : text) {
        const double advance = metrics.horizontalAdvance(c);
        if (c.isDigit()) {
            // A narrow digit is centred in its slot: 6 px wide in a slot of 8, it starts 1 px in.
            painter.drawText(QPointF(x + (slot - advance) / 2, baseline.y()), QString(c));
            x += slot;
        } else {
            painter.drawText(QPointF(x, baseline.y()), QString(c));
            x += advance;
        }
    }
}

QPainterPath stadiumIn(const QRectF& bounds)
{
    // Half a pixel inside the bounds, so that the 1 px outline drawn along this path stays within
    // the widget. A pill 40 px high gets a path of 39 and a radius of 19.5.
    const QRectF box = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath stadium;
    stadium.addRoundedRect(box, box.height() / 2, box.height() / 2);
    return stadium;
}

// The stadium's surface, drawn alone or over its shadow, the pill's box at kShadowMargins.
QImage renderSurface(QSize size, double dpr, const QColor& shadow)
{
    // Sized in device pixels: a pill of 100 × 40 grows by the margins to 120 × 60, and at a ratio
    // of 2 the image is 240 × 120. Setting the ratio below lets the painter go on in logical
    // units.
    QImage image(size.grownBy(kShadowMargins) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QGraphicsScene scene;
    // The fill is black, so its colour channels are zero and only its alpha takes part when
    // renderShadow removes the surface.
    QGraphicsPathItem* item = scene.addPath(stadiumIn(QRectF(QPointF(0, 0), size)), Qt::NoPen,
                                            withAlpha(Qt::black, kSurfaceOpacity));
    // An invalid colour asks for the surface alone, without the effect.
    if (shadow.isValid()) {
        auto* effect = new QGraphicsDropShadowEffect;
        effect->setBlurRadius(kShadowBlur);
        effect->setOffset(0, kShadowOffsetY);
        effect->setColor(shadow);
        // The item takes ownership of the effect and the scene owns the item, so both go when the
        // scene does.
        item->setGraphicsEffect(effect);
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pill lies at the scene's origin, so the area to render starts at negative coordinates:
    // (-10, -8) with 120 × 60 for a pill of 100 × 40. It is drawn to the image's top left corner
    // at the same scale.
    const QRectF source = QRectF(QPointF(0, 0), size).marginsAdded(kShadowMargins.toMarginsF());
    scene.render(&painter, QRectF(QPointF(0, 0), source.size()), source);
    return image;
}

// The pill's shadow without the pill, exactly as a drop shadow effect on the pill draws it: the
// same effect renders the surface over its shadow once, and the surface alone is taken out
// again, so that the pill painted over the pixmap gives the pixels the live effect gave.
QPixmap renderShadow(QSize size, double dpr, const QColor& color)
{
    const QImage both = renderSurface(size, dpr, color);
    const QImage surface = renderSurface(size, dpr, QColor());
    // Both renderings come from the same size and ratio, so one pair of coordinates addresses the
    // same pixel in all three images.
    QImage shadow(both.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(dpr);
    for (int y = 0; y < shadow.height(); ++y) {
        const auto* over = reinterpret_cast<const QRgb*>(both.constScanLine(y));
        const auto* top = reinterpret_cast<const QRgb*>(surface.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < shadow.width(); ++x) {
            // Premultiplied "over": both = top + shadow × (1 − top's alpha), channel by channel.
            const double through = 1.0 - qAlpha(top[x]) / 255.0;
            // Solves the formula above for the shadow. With a surface alpha of 245, 10/255 shows
            // through; a combined alpha of 247 then gives (247 - 245) / (10/255) = 51. Under a
            // fully opaque pixel nothing shows through, and 0 avoids the division by zero. The
            // clamp catches results that rounding pushes out of range.
            const auto channel = [&](int a, int b) {
                return through <= 0 ? 0 : std::clamp(int(std::lround((a - b) / through)), 0, 255);
            };
            const int alpha = channel(qAlpha(over[x]), qAlpha(top[x]));
            // In a premultiplied format no colour channel may exceed the alpha. Each is rounded on
            // its own and could end up just above it, hence the minimum.
            out[x] = qRgba(std::min(alpha, channel(qRed(over[x]), qRed(top[x]))),
                           std::min(alpha, channel(qGreen(over[x]), qGreen(top[x]))),
                           std::min(alpha, channel(qBlue(over[x]), qBlue(top[x]))), alpha);
        }
    }
    return QPixmap::fromImage(std::move(shadow));
}

// Paints the shadow of its pill from a pixmap made again only when the pill's size, the
// shadow colour or the screen's pixel ratio changes. The pixmaps are shared through the pixmap
// cache: the pill of the next thread page opened finds the one the last made.
class PagePillShadow final : public QWidget {
public:
    PagePillShadow(QWidget* pill, QWidget* parent)
        : QWidget(parent)
        , m_pill(pill)
    {
        setObjectName(QStringLiteral("page-pill-shadow"));
        // The shadow's rectangle is larger than the pill and overlaps its surroundings; clicks
        // there have to reach the widgets below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The shadow is not the pill's child, so the pointer to the pill is a guarded one that
        // turns null when the pill is destroyed.
        if (!m_pill) {
            return;
        }
        const QColor color =
            withAlpha(PelorandThemeContext::colorScheme(m_pill).shadow, kShadowOpacity);
        const double dpr = devicePixelRatioF();
        const QSize size = m_pill->size();
        if (m_pixmap.isNull() || size != m_size || color != m_color || dpr != m_dpr) {
            // The key names everything the picture depends on, including the colour's alpha;
            // anything new that changes the rendering has to go into it, or pills would share a
            // wrong picture. A pill of 100 × 40 at ratio 2 with a black shadow of alpha 56 gives
            // "page-pill-shadow:100x40@2:38000000".
            const QString key = QStringLiteral("page-pill-shadow:%1x%2@%3:%4")
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(dpr)
                                    .arg(color.rgba(), 0, 16);
            if (!QPixmapCache::find(key, &m_pixmap)) {
                m_pixmap = renderShadow(size, dpr, color);
                QPixmapCache::insert(key, m_pixmap);
            }
            m_size = size;
            m_color = color;
            m_dpr = dpr;
        }
        // The widget already covers the pill's box grown by the margins, so the pixmap goes at its
        // origin.
        QPainter(this).drawPixmap(0, 0, m_pixmap);
    }

private:
    QPointer<QWidget> m_pill;
    QPixmap m_pixmap;
    QSize m_size;
    QColor m_color;
    double m_dpr = 0;
};

} // namespace

PagePillSurface::PagePillSurface(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    syncShadow();
    followTheme(this, [this] {
        // The shadow is a widget of its own, so updating the pill does not repaint it.
        if (m_shadow) {
            m_shadow->update();
        }
        update();
    });
}

PagePillSurface::~PagePillSurface()
{
    // The shadow belongs to the pill's parent and would otherwise stay on screen after the pill is
    // gone.
    delete m_shadow;
}

QWidget* PagePillSurface::shadow() const
{
    return m_shadow;
}

// Brings the shadow in line with the pill's parent, place, stacking and visibility; it can be
// called at any time and repeated. Without a parent, or as a window, the pill has no sibling layer
// to put a shadow in, so it is removed.
void PagePillSurface::syncShadow()
{
    QWidget* parent = parentWidget();
    if (!parent || isWindow()) {
        delete m_shadow;
        return;
    }
    if (!m_shadow) {
        m_shadow = new PagePillShadow(this, parent);
    } else if (m_shadow->parentWidget() != parent) {
        // The move to the new parent comes before the rest: stackUnder needs both widgets to have
        // the same parent, and setParent leaves the shadow hidden until setVisible below.
        m_shadow->setParent(parent);
    }
    // A pill of 100 × 40 at (50, 50) gets a shadow of 120 × 60 at (40, 42).
    m_shadow->setGeometry(geometry().marginsAdded(kShadowMargins));
    m_shadow->stackUnder(this);
    // isHidden rather than isVisible: a pill that only waits for its parent to be shown is not
    // hidden, and its shadow then appears together with it.
    m_shadow->setVisible(!isHidden());
}

bool PagePillSurface::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
        syncShadow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Paints from the bottom up: surface, hover tint, ripple, outline, focus ring, then the subclass's
// content, so that no tint covers the text or icon. A disabled pill skips the hover tint and the
// ripple.
void PagePillSurface::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath stadium = stadiumIn(rect());

    painter.fillPath(stadium, withAlpha(scheme.surfaceContainerHighest, kSurfaceOpacity));
    if (isEnabled()) {
        if (m_hovered || m_down) {
            painter.fillPath(stadium, withAlpha(scheme.onSurface, stateLayer::hoverOpacity));
        }
        const bool rippling = m_ripple && m_ripple->state() == QAbstractAnimation::Running;
        if (m_down || rippling) {
            // Full strength while the button is held, fading with the animation after release: at
            // a progress of 0.5, half the press opacity is left.
            const double opacity = m_down ? stateLayer::pressOpacity
                                          : stateLayer::pressOpacity * (1 - m_rippleProgress);
            // The distance from the press to the farthest corner, so that the full circle covers
            // the whole pill. In a pill of 120 × 40 pressed at (30, 20) it is hypot(90, 20), about
            // 92 px; the radius grows from 30 % of that, about 28 px, to all of it.
            const double reach =
                std::hypot(std::max(m_rippleCenter.x(), width() - m_rippleCenter.x()),
                           std::max(m_rippleCenter.y(), height() - m_rippleCenter.y()));
            painter.save();
            // Keeps the circle inside the rounded ends; the restore below lifts the clip before
            // the outline and the focus ring are drawn.
            painter.setClipPath(stadium);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(scheme.onSurface, opacity));
            const double r = reach * (0.3 + 0.7 * m_rippleProgress);
            painter.drawEllipse(m_rippleCenter, r, r);
            painter.restore();
        }
    }
    painter.setPen(QPen(withAlpha(scheme.outlineVariant, kOutlineOpacity), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stadium);
    if (m_keyboardFocus && hasFocus()) {
        focusRing::paint(painter, stadium, scheme.primary);
    }

    paintContent(painter, box);
}

void PagePillSurface::startRipple(QPointF center)
{
    // Made at the first press and used again for later ones.
    if (!m_ripple) {
        m_ripple = new QVariantAnimation(this);
        m_ripple->setStartValue(0.0);
        m_ripple->setEndValue(1.0);
        m_ripple->setDuration(kRippleMs);
        m_ripple->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_ripple, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_rippleProgress = value.toDouble();
            update();
        });
        connect(m_ripple, &QVariantAnimation::finished, this, [this] { update(); });
    }
    m_rippleCenter = center;
    m_rippleProgress = 0;
    // Starting an animation that is still running does nothing, so it is stopped first; a quick
    // second press then begins a new ripple from its own point.
    m_ripple->stop();
    m_ripple->start();
}

void PagePillSurface::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_down = true;
    startRipple(event->position());
    event->accept();
}

void PagePillSurface::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging off the pill gives the press up for good: coming back with the button still held
    // does not set m_down again, and the release is then no tap.
    if (m_down && !rect().contains(event->position().toPoint())) {
        m_down = false;
        update();
    }
    event->accept();
}

void PagePillSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool tap = m_down && rect().contains(event->position().toPoint());
    m_down = false;
    update();
    event->accept();
    // Comes last, after the pressed state is cleared and the event accepted: the signal may open
    // the picker or change the page, and nothing of this object is touched afterwards.
    if (tap) {
        activate();
    }
}

void PagePillSurface::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // The Enter key of the number pad arrives with KeypadModifier and has to count as a plain
        // key. Combinations with Ctrl, Shift or Alt go on to the base class.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            startRipple(QRectF(rect()).center());
            activate();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void PagePillSurface::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void PagePillSurface::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void PagePillSurface::focusInEvent(QFocusEvent* event)
{
    // Remembered from the event's reason, since paintEvent draws the focus ring only for focus
    // that came from the keyboard.
    m_keyboardFocus = focusRing::cameFromKeyboard(*this, *event);
    update();
    QWidget::focusInEvent(event);
}

void PagePillSurface::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

void PagePillSurface::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // A disabled widget gets no mouse events: a press under way ends here.
        m_down = false;
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::changeEvent(event);
}

PagePill::PagePill(int page, int totalPages, QWidget* parent)
    : PagePillSurface(parent)
    , m_page(page)
    , m_totalPages(totalPages)
{
    setAccessibleName(label());
}

void PagePill::setPages(int page, int totalPages)
{
    if (page == m_page && totalPages == m_totalPages) {
        return;
    }
    // Digits share one width, so the size hint can change only with the number of digits: going
    // from page 12 to 19 needs a repaint alone, from 9 to 10 also a new layout.
    const bool widthMayChange =
        QString::number(page).size() != QString::number(m_page).size() ||
        QString::number(totalPages).size() != QString::number(m_totalPages).size();
    m_page = page;
    m_totalPages = totalPages;
    setAccessibleName(label());
    if (widthMayChange) {
        updateGeometry();
    }
    update();
}

QString PagePill::label() const
{
    return QString::number(m_page) + QStringLiteral(" / ") + QString::number(m_totalPages);
}

QSize PagePill::sizeHint() const
{
    const QFontMetricsF metrics(pillFont(this));
    const double text = tabularWidth(metrics, label());
    // The parts run from left to right as paintContent places them: with a text of 50 px, 14 + 18
    // + 8 + 50 + 16 = 106. The sum is rounded up so that a fraction of a pixel does not cut the
    // text.
    return {
        int(std::ceil(kPillLeftPadding + kPillIconSize + kPillIconGap + text + kPillRightPadding)),
        kHeight};
}

void PagePill::activate()
{
    Q_EMIT tapped();
}

void PagePill::paintContent(QPainter& painter, const QRectF& box)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    const QRectF icon(box.left() + kPillLeftPadding, box.center().y() - kPillIconSize / 2.0,
                      kPillIconSize, kPillIconSize);
    appIcons::paint(painter, icon, appIcons::viewGridOutline, scheme.primary, kPillIconSize);
    painter.setFont(pillFont(this));
    painter.setPen(scheme.onSurface);
    const QFontMetricsF metrics(painter.font());
    // Centres the line's ascent and descent on the box: with a centre of 20, an ascent of 12 and a
    // descent of 4, the baseline is at 24 and the line runs from 12 to 28.
    const double baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    drawTabular(painter, QPointF(icon.right() + kPillIconGap, baseline), label());
}

PagePillActionButton::PagePillActionButton(appIcons::Glyph icon, const QString& tooltip,
                                           QWidget* parent)
    : PagePillSurface(parent)
    , m_icon(icon)
{
    setToolTip(tooltip);
    // The button draws only an icon, so the tooltip is also the name that screen readers get.
    setAccessibleName(tooltip);
}

void PagePillActionButton::activate()
{
    // Sent when a click is completed by the release, or when a key activates the button, not as
    // the mouse button goes down.
    Q_EMIT pressed();
}

void PagePillActionButton::paintContent(QPainter& painter, const QRectF& box)
{
    QColor color = PelorandThemeContext::colorScheme(this).onSurface;
    if (!isEnabled()) {
        color = withAlpha(color, kDisabledIconOpacity);
    }
    appIcons::paint(painter, box, m_icon, color, kActionIconSize);
}

namespace pagePill {

void showPageMenu(QWidget* context, int page, std::function<void(int)> onJump, int totalPages)
{
    // The returned sheet is not kept; the choice comes back through onJump alone. With a null
    // context nothing opens and onJump is not called.
    PagePickerSheet::open(context, page, std::move(onJump), totalPages);
}

} // namespace pagePill
