/*
 * Draws a large selectable card whose look slides between two fixed ends. setSelected flips the
 * flag, the title colour and the icon tile at once, then starts two animations: one moves
 * m_selection between 0 and 1, the other fades the badge. currentLook turns m_selection into
 * colours and sizes, which paintEvent uses for the box and paintShadow for the shadow. The shadow
 * reaches outside the widget, so the parent has to paint it and repaint on lookChanged.
 */
#include "widgets/composer/publish/destination_option_card.h"

#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/theme_hook.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kCardPadding = 24;
constexpr int kTileSize = 56;
constexpr double kTileRadius = 18;
constexpr int kTileIconSize = 28;
constexpr int kStackedGap = 20;
constexpr int kDescriptionGap = 12;
constexpr double kShadowOffset = 10;

// Mixes each channel in a straight line, alpha included: halfway between alphas 0.84 and 0.92 it
// gives 0.88. t is expected within 0 to 1, as fromRgbF takes channels in that range.
QColor mixed(const QColor& from, const QColor& to, double t)
{
    const auto channel = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(
        float(channel(from.redF(), to.redF())), float(channel(from.greenF(), to.greenF())),
        float(channel(from.blueF(), to.blueF())), float(channel(from.alphaF(), to.alphaF())));
}

} // namespace

// The rounded square behind the card's icon, in the selection's colours.
class DestinationOptionCard::IconTile final : public QWidget {
public:
    IconTile(Icon icon, QWidget* parent)
        : QWidget(parent)
        , m_icon(std::move(icon))
    {
        setFixedSize(kTileSize, kTileSize);
        // Presses and hovering over the icon go through to the card, which is tapped as a whole.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        if (!m_icon.imagePath.isEmpty()) {
            // A failed load leaves the image null; paintEvent then draws the empty tile, and
            // hasPicture returns false.
            m_image.load(m_icon.imagePath);
        }
    }

    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }

    // The image was found (a glyph always is).
    bool hasPicture() const { return m_icon.glyph != 0 || !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? withAlpha(scheme.primary, 0.14)
                                    : withAlpha(scheme.surface, 0.86));
        painter.drawRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
        const QColor ink = m_selected ? scheme.primary : scheme.onSurfaceVariant;
        const QRectF box((width() - kTileIconSize) / 2.0, (height() - kTileIconSize) / 2.0,
                         kTileIconSize, kTileIconSize);
        // The glyph wins when an icon has both a glyph and a path.
        if (m_icon.glyph != 0) {
            appIcons::paint(painter, box, m_icon.glyph, ink, kTileIconSize);
            return;
        }
        if (m_image.isNull()) {
            return;
        }
        // The picture's shape in the icon colour, as icons are drawn.
        const qreal ratio = devicePixelRatioF();
        // Tinted in a buffer of its own, because SourceIn on the widget's painter would also work
        // on the tile already drawn there. At a pixel ratio of 2 the buffer has 56 x 56 pixels for
        // the 28 units.
        QImage tinted(QSize(kTileIconSize, kTileIconSize) * ratio,
                      QImage::Format_ARGB32_Premultiplied);
        tinted.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, and leftovers would show up as ink in the tinting
        // below.
        tinted.fill(Qt::transparent);
        QPainter tint(&tinted);
        tint.setRenderHint(QPainter::SmoothPixmapTransform);
        tint.drawImage(QRectF(0, 0, kTileIconSize, kTileIconSize), m_image);
        // SourceIn keeps the ink only where the picture is opaque, in proportion to its alpha; the
        // picture's own colours are lost.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRectF(0, 0, kTileIconSize, kTileIconSize), ink);
        tint.end();
        painter.drawImage(box.topLeft(), tinted);
    }

private:
    Icon m_icon;
    QImage m_image;
    bool m_selected = false;
};

DestinationOptionCard::DestinationOptionCard(const QString& key, const QString& title,
                                             QWidget* description, Icon icon, QWidget* parent)
    : TappableCard(parent)
    , m_selectionChange(new QVariantAnimation(this))
{
    setObjectName(key);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);

    m_tile = new IconTile(std::move(icon), this);
    PillBadge::Look badgeLook;
    badgeLook.fill = &ColorScheme::primary;
    badgeLook.ink = &ColorScheme::onPrimary;
    badgeLook.glyph = appIcons::check;
    badgeLook.role = TextRole::labelLarge;
    m_badge = new PillBadge(QStringLiteral("已选择"), badgeLook, this);
    m_badge->setObjectName(key + QStringLiteral("_selected_badge"));
    // The badge is faded and never hidden, so its place in the header stays and the card's layout
    // does not jump on selection. The opacity of 0 matches the unselected start.
    m_badgeOpacity = new QGraphicsOpacityEffect(m_badge);
    m_badgeOpacity->setOpacity(0);
    m_badge->setGraphicsEffect(m_badgeOpacity);
    m_badgeFade = new QPropertyAnimation(m_badgeOpacity, "opacity", this);
    m_badgeFade->setDuration(badgeFadeMs);

    m_title = new QLabel(title, this);
    // A title holding markup characters is shown as it is written.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_tile, 0, Qt::AlignTop);
    header->addStretch(1);
    header->addWidget(m_badge, 0, Qt::AlignTop);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    m_layout->setSpacing(0);
    m_layout->addLayout(header);
    // Expanding fits m_wide, which starts as true. The layout owns the spacer; the pointer is kept
    // for setWideLayout.
    m_gap = new QSpacerItem(0, kStackedGap, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_layout->addSpacerItem(m_gap);
    m_layout->addWidget(m_title);
    // Without a description the gap above it is left out too, so the title ends at the card's
    // padding.
    if (description) {
        description->setParent(this);
        m_layout->addSpacing(kDescriptionGap);
        m_layout->addWidget(description);
    }

    m_selectionChange->setDuration(selectionChangeMs);
    m_selectionChange->setEasingCurve(QEasingCurve::OutCubic);
    // Each step repaints the card itself and, through the signal, the shadow that the parent
    // paints.
    connect(m_selectionChange, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) {
                m_selection = value.toDouble();
                update();
                Q_EMIT lookChanged();
            });
    // Registered once m_title exists, because applyStyle writes to it.
    followTheme(this, [this] { applyStyle(); });
}

QWidget* DestinationOptionCard::badge() const
{
    return m_badge;
}

// Switches the gap between a flexible one, at least 20 high, that pushes the title to the bottom,
// and a fixed one of 20.
void DestinationOptionCard::setWideLayout(bool wide)
{
    if (wide == m_wide) {
        return;
    }
    m_wide = wide;
    m_gap->changeSize(0, kStackedGap, QSizePolicy::Minimum,
                      wide ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    // A layout does not notice changeSize on a spacer it already holds; without this it would go
    // on using the old sizes.
    m_layout->invalidate();
    updateGeometry();
}

void DestinationOptionCard::setSelected(bool selected)
{
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    m_tile->setSelected(selected);
    applyStyle();
    const double target = selected ? 1 : 0;
    // Both are stopped before their ends are changed, so a running change does not go on towards
    // the old target.
    m_selectionChange->stop();
    m_badgeFade->stop();
    // A hidden card jumps to the end, so it does not play the change when it is shown later. The
    // signal is still sent, as the look did change.
    if (!isVisible()) {
        m_selection = target;
        m_badgeOpacity->setOpacity(target);
        update();
        Q_EMIT lookChanged();
        return;
    }
    // Starts from the point reached, not from the other end: a card deselected at 0.4 goes from
    // 0.4 to 0 without a jump, still over the full duration. The badge does the same from its own
    // opacity, which runs on another clock.
    m_selectionChange->setStartValue(m_selection);
    m_selectionChange->setEndValue(target);
    m_selectionChange->start();
    m_badgeFade->setStartValue(m_badgeOpacity->opacity());
    m_badgeFade->setEndValue(target);
    m_badgeFade->start();
}

// The values follow the order of Look's fields: fill, border, border width, shadow, shadow blur,
// scale. A new field has to be added at the same place here and in currentLook.
DestinationOptionCard::Look DestinationOptionCard::lookFor(bool selected) const
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    const QColor black(Qt::black);
    if (selected) {
        return {withAlpha(scheme.primaryContainer, 0.92),
                withAlpha(scheme.primary, 0.82),
                1.6,
                withAlpha(black, 0.18),
                32,
                1.0};
    }
    return {withAlpha(scheme.surfaceContainerHigh, 0.84),
            withAlpha(scheme.outlineVariant, 0.55),
            1.0,
            withAlpha(black, 0.10),
            20,
            0.985};
}

DestinationOptionCard::Look DestinationOptionCard::currentLook() const
{
    // At rest one end is returned as it is, with no mixing. In between, each value is mixed: at
    // 0.5 the border is 1.3 wide, the blur 26 and the scale 0.9925.
    if (m_selection <= 0 || m_selection >= 1) {
        return lookFor(m_selection >= 1);
    }
    const Look from = lookFor(false);
    const Look to = lookFor(true);
    const double t = m_selection;
    const auto between = [t](double a, double b) { return a + (b - a) * t; };
    return {mixed(from.fill, to.fill, t),
            mixed(from.border, to.border, t),
            between(from.borderWidth, to.borderWidth),
            mixed(from.shadow, to.shadow, t),
            between(from.shadowBlur, to.shadowBlur),
            between(from.scale, to.scale)};
}

// Shrinks about the centre: a 400 x 200 card at 0.985 gets a box of 394 x 197 at (3, 1.5). Only
// the painted box scales; the widget, its labels and the area that takes presses keep their size.
QRectF DestinationOptionCard::boxFor(double scale) const
{
    const QRectF full(rect());
    const QSizeF size = full.size() * scale;
    return {full.center().x() - size.width() / 2, full.center().y() - size.height() / 2,
            size.width(), size.height()};
}

// Expects a painter already moved to the card's origin. When selected, the shadow reaches 18 below
// the widget and 8 past either side, so the parent needs that much room around the card.
void DestinationOptionCard::paintShadow(QPainter& painter) const
{
    const Look look = currentLook();
    const QRectF box = boxFor(look.scale).translated(0, kShadowOffset);
    // A blurred shadow as rings that widen and fade out over the blur distance.
    constexpr int rings = 8;
    const double spread = look.shadowBlur / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = rings; i >= 1; --i) {
        // With a blur of 32 the spread is 16, and grow runs from 8 outside the box (i = 8) to 6
        // inside it (i = 1).
        const double grow = spread * (i / double(rings)) - spread / 2;
        QColor ring = look.shadow;
        // Inner rings are stronger: for a shadow alpha of 0.18 they go from about 0.006 at the
        // widest to 0.045 at the smallest. They lie over each other, so the middle adds up to
        // roughly the look's own alpha.
        ring.setAlphaF(float(look.shadow.alphaF() * 2.0 / rings * (1.0 - (i - 1) / double(rings))));
        painter.setBrush(ring);
        painter.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), cornerRadius + grow,
                                cornerRadius + grow);
    }
    painter.restore();
}

// Runs on a theme change and on a selection change, as the title's colour depends on both. The
// colour follows m_selected and so switches at once, while the box moves over gradually.
void DestinationOptionCard::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QFont title = PelorandThemeContext::font(this, TextRole::displaySmall);
    title.setWeight(QFont::ExtraBold);
    m_title->setFont(title);
    setTextColor(m_title, m_selected ? scheme.onPrimaryContainer : scheme.onSurface);
    update();
}

void DestinationOptionCard::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    const Look look = currentLook();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the edge, so half its width is taken off to keep the border inside the
    // box: 0.8 for a border of 1.6.
    const double inset = look.borderWidth / 2;
    const QRectF box = boxFor(look.scale).adjusted(inset, inset, -inset, -inset);
    QColor fill = look.fill;
    if (isPressed() || isHovered()) {
        fill = blendOver(fill, scheme.onSurface, stateLayer::opacity(isPressed()));
        // Puts the look's own alpha back after the blend, so hovering or pressing changes the tint
        // and not how far the background shows through.
        fill.setAlphaF(look.fill.alphaF());
    }
    painter.setPen(QPen(look.border, look.borderWidth));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    if (hasKeyboardFocus()) {
        // The ring lies 2 inside the box, and its radius is 2 smaller so that the two curves stay
        // parallel.
        focusRing::paint(painter, box.adjusted(2, 2, -2, -2), cornerRadius - 2, scheme.primary);
    }
}
