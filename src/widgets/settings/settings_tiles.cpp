/*
 * Builds the rows of a settings screen: a tappable tile, a tile that works a switch, and a
 * divider. Both tiles use the same text column and text styling, and both let the mouse pass
 * through their labels so that the whole row reacts. The action tile paints its own hover, press
 * and focus feedback over a transparent background, while the switch tile forwards a click on the
 * row to its switch.
 */
#include "widgets/settings/settings_tiles.h"

#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/common/theme_hook.h"
#include "widgets/settings/settings_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The hover fill and the focus ring share this radius, so their corners line up.
constexpr int kTileRadius = 18;

// Title and subtitle, one above the other.
QVBoxLayout* textColumn(QLabel* title, QLabel* subtitle)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(title);
    column->addWidget(subtitle);
    for (QLabel* label : {title, subtitle}) {
        label->setTextFormat(Qt::PlainText);
        // Without this a label could take the press or show its own cursor instead of the tile's.
        // A caller that wants selectable text has to turn it off again for that label.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    subtitle->setWordWrap(true);
    return column;
}

void styleTexts(QWidget* owner, QLabel* title, QLabel* subtitle)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(owner);
    title->setFont(PelorandThemeContext::font(owner, TextRole::titleSmall));
    setTextColor(title, scheme.onSurface);
    subtitle->setFont(PelorandThemeContext::font(owner, TextRole::bodySmall));
    setTextColor(subtitle, scheme.onSurfaceVariant);
}

// A thin horizontal line in the outline-variant colour.
class DividerLine final : public QWidget {
public:
    DividerLine()
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is looked up in the paint, so the line needs no theme hook.
        painter.fillRect(rect(), PelorandThemeContext::colorScheme(this).outlineVariant);
    }
};

} // namespace

SettingsActionTile::SettingsActionTile(QWidget* leading, const QString& title,
                                       const QString& subtitle, QWidget* trailing, QWidget* parent)
    : TappableCard(parent)
    , m_title(new QLabel(title))
    , m_subtitle(new QLabel(subtitle))
{
    setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(14);
    // Either side widget may be null, and the text column then takes its room. Adding one to the
    // row makes it a child of the tile, and it must pass the mouse through like the labels.
    if (leading) {
        leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(leading, 0, Qt::AlignVCenter);
    }
    row->addLayout(textColumn(m_title, m_subtitle), 1);
    if (trailing) {
        trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    followTheme(this, [this] { styleTexts(this, m_title, m_subtitle); });
}

// The result has no parent; it gets one when the tile's constructor adds it to its row.
QWidget* SettingsActionTile::icon(appIcons::Glyph glyph)
{
    return new GlyphIcon(glyph, 22, [](const ColorScheme& s) { return s.primary; });
}

QWidget* SettingsActionTile::chevron()
{
    return new GlyphIcon(appIcons::chevronRight, 20,
                         [](const ColorScheme& s) { return s.onSurfaceVariant; });
}

void SettingsActionTile::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
}

QString SettingsActionTile::subtitle() const
{
    return m_subtitle->text();
}

void SettingsActionTile::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double opacity = stateLayer::opacity(isPressed(), isHovered());
    // A disabled tile shows no hover or press layer, even if the pointer is over it.
    if (opacity > 0 && isEnabled()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(s.onSurface, opacity));
        painter.drawRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
    }
    // The ring comes after the state layer so that the fill doesn't cover it, and it shows only
    // for focus gained by keyboard.
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, QRectF(rect()), kTileRadius, s.primary);
    }
}

SettingsSwitchTile::SettingsSwitchTile(const QString& title, const QString& subtitle,
                                       QWidget* parent)
    : QWidget(parent)
    , m_switch(new SettingsSwitch)
{
    auto* titleLabel = new QLabel(title);
    auto* subtitleLabel = new QLabel(subtitle);
    // The title is a separate label, so the switch needs the name itself for screen readers.
    m_switch->setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    // The insets match those of the action tile, so rows of both kinds line up in one list.
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(14);
    row->addLayout(textColumn(titleLabel, subtitleLabel), 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
    followTheme(this,
                [this, titleLabel, subtitleLabel] { styleTexts(this, titleLabel, subtitleLabel); });
}

void SettingsSwitchTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the row cancels: a press dragged off the tile leaves the switch as it was.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // click() toggles the switch and emits its signals as a direct click would, and it does
        // nothing while the switch is disabled.
        m_switch->click();
    }
}

// The caller gets a line without a parent and must add it to a layout or delete it.
QWidget* settingsDivider()
{
    return new DividerLine;
}
