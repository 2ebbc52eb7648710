/*
 * Draws a feature entry as a tappable card with a toned icon tile, a centred title and, if the
 * item has a status, a chip in the top right corner. The layout holds the tile and the title,
 * while the chip floats above it and is sized and moved by hand. setItem() swaps the content in
 * place and makes or deletes the chip as needed. The card paints its own surface, hover or press
 * layer and focus ring beneath these children.
 */
#include "widgets/user/me_feature_card.h"

#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/clamped_label.h"
#include "widgets/user/me_feature_status_chip.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kCardRadius = 24;
constexpr int kTileSize = 48;
constexpr double kTileRadius = 14;
constexpr int kIconSize = 24;
constexpr int kChipInset = 10;

// The icon on its tone's tile.
class MeFeatureTile final : public QWidget {
public:
    MeFeatureTile(appIcons::Glyph glyph, MeFeatureTone tone, QWidget* parent)
        : QWidget(parent)
        , m_glyph(glyph)
        , m_tone(tone)
    {
        setFixedSize(kTileSize, kTileSize);
        // Clicks and hover pass through the tile to the card, which is the tap target as a whole.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void set(appIcons::Glyph glyph, MeFeatureTone tone)
    {
        m_glyph = glyph;
        m_tone = tone;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Colours are resolved at each paint, so a repaint is enough to pick up a new scheme or
        // tone.
        const MeFeatureAccentColors colors =
            resolveMeFeatureTone(m_tone, PelorandThemeContext::colorScheme(this));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.background);
        painter.drawRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
        appIcons::paint(painter, QRectF(rect()), m_glyph, colors.foreground, kIconSize);
    }

private:
    appIcons::Glyph m_glyph;
    MeFeatureTone m_tone;
};

} // namespace

MeFeatureCard::MeFeatureCard(const MeFeatureItemData& item, QWidget* parent)
    : TappableCard(parent)
    , m_item(item)
    , m_tile(new MeFeatureTile(item.icon, item.tone, this))
    , m_title(new ClampedLabel(TextRole::titleSmall, &ColorScheme::onSurface, 1, this))
{
    setObjectName(QStringLiteral("me-feature-") + item.id);
    setAccessibleName(item.title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(kHeight);
    m_tile->setObjectName(QStringLiteral("me-feature-icon-") + item.id);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWeight(QFont::DemiBold);
    m_title->setDisplayText(item.title);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(10);
    layout->addStretch(1);
    layout->addWidget(m_tile, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    layout->addStretch(1);
    setItem(item);
}

void MeFeatureCard::setItem(const MeFeatureItemData& item)
{
    m_item = item;
    // The constructor fills m_tile with a MeFeatureTile, which is what makes this cast valid.
    static_cast<MeFeatureTile*>(m_tile)->set(item.icon, item.tone);
    m_title->setDisplayText(item.title);
    if (item.statusLabel && !m_chip) {
        m_chip = new MeFeatureStatusChip(*item.statusLabel, true, this);
        m_chip->setObjectName(QStringLiteral("me-feature-status-") + item.id);
        // A child made after its parent is already on screen stays hidden until it is shown
        // explicitly.
        m_chip->show();
    } else if (!item.statusLabel && m_chip) {
        delete m_chip;
        // The null pointer tells placeChip() and the next setItem() that there is no chip.
        m_chip = nullptr;
    }
    if (m_chip) {
        m_chip->setLabel(*item.statusLabel);
        // The size must be set before placeChip(), which works back from the chip's width.
        m_chip->resize(m_chip->sizeHint());
        placeChip();
    }
}

void MeFeatureCard::placeChip()
{
    if (m_chip) {
        // Keeps the chip 10 px from the top and right edges: on a card 160 px wide, a 50 px chip
        // goes to x = 160 - 10 - 50 = 100.
        m_chip->move(width() - kChipInset - m_chip->width(), kChipInset);
    }
}

void MeFeatureCard::resizeEvent(QResizeEvent* event)
{
    TappableCard::resizeEvent(event);
    placeChip();
}

void MeFeatureCard::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path, so the half pixel inset keeps the whole stroke inside the
    // widget. At a width of 160 the path runs from 0.5 to 159.5 and the stroke covers 0 to 160.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(scheme.surfaceContainerLow);
    painter.drawRoundedRect(box, kCardRadius, kCardRadius);
    const double layer = stateLayer::opacity(isPressed(), isHovered());
    if (layer > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(scheme.onSurface, layer));
        painter.drawRoundedRect(box, kCardRadius, kCardRadius);
    }
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, QRectF(rect()), kCardRadius, scheme.primary);
    }
}
