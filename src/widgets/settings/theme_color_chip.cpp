/*
 * Draws a selectable colour pill and keeps its child widgets in step with its state. setState
 * stores the colour, the selection and the trailing glyph, then restyle passes the derived colours
 * to the dot, label and icon. paintEvent adds the pill, the hover or press layer and the focus
 * ring beneath those children. contentColor serves both paths, so text, icon and state layer
 * agree. The children let the mouse through, which leaves the whole pill acting as one button.
 */
#include "widgets/settings/theme_color_chip.h"

#include "theme/app_palette.h"
#include "theme/color/color_brightness.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/theme_hook.h"
#include "widgets/settings/theme_color_preview_dot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int kChipHeight = 40;
constexpr int kChipPadding = 14;
constexpr int kDotSize = 18;
constexpr int kIconSize = 16;
constexpr int kGap = 8;

const QColor kNearBlack = QColor(0x1C, 0x1B, 0x1F);

// The trailing icon of a chip, in the chip's content colour.
class ChipTrailingIcon final : public QWidget {
public:
    explicit ChipTrailingIcon(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(kIconSize, kIconSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void set(appIcons::Glyph glyph, const QColor& color)
    {
        m_glyph = glyph;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        appIcons::paint(painter, QRectF(rect()), m_glyph, m_color, kIconSize);
    }

private:
    // A placeholder: the icon stays hidden until setState supplies a glyph.
    appIcons::Glyph m_glyph = appIcons::check;
    QColor m_color;
};

} // namespace

ThemeColorChip::ThemeColorChip(const QString& id, const QString& label, QWidget* parent)
    : HoverButton(parent)
    , m_dot(new ThemeColorPreviewDot(QColor(), kDotSize, this))
    , m_label(new QLabel(label, this))
    , m_trailingIcon(new ChipTrailingIcon(this))
{
    const QString name = QStringLiteral("theme-colors-page-option-") + id;
    setObjectName(name);
    m_label->setObjectName(name + QStringLiteral("-label"));
    m_trailingIcon->setObjectName(name + QStringLiteral("-trailing"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // paintEvent does not draw this text, since the child label shows it; sizeHint measures it
    // through text().
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kChipPadding, 0, kChipPadding, 0);
    row->setSpacing(kGap);
    row->addWidget(m_dot);
    row->addWidget(m_label);
    row->addWidget(m_trailingIcon);
    // A hidden widget takes neither width nor spacing in the row, which matches sizeHint without a
    // trailing icon.
    m_trailingIcon->hide();
    followTheme(this, [this] { restyle(); });
}

void ThemeColorChip::setState(const QColor& color, bool selected,
                              std::optional<appIcons::Glyph> trailing)
{
    if (color == m_color && selected == m_selected && trailing == m_trailing) {
        return;
    }
    // Stored before restyle, because contentColor reads the members and not the arguments.
    m_color = color;
    m_selected = selected;
    m_trailing = trailing;
    m_trailingIcon->setVisible(trailing.has_value());
    restyle();
    // Showing or hiding the icon changes the preferred width by 24, the gap plus the icon.
    updateGeometry();
}

QColor ThemeColorChip::contentColor() const
{
    if (m_selected) {
        return estimateBrightnessForColor(m_color) == Brightness::dark ? QColor(Qt::white)
                                                                       : kNearBlack;
    }
    return PelorandThemeContext::colorScheme(this).onSurfaceVariant;
}

void ThemeColorChip::restyle()
{
    const QColor content = contentColor();
    m_label->setFont(PelorandThemeContext::font(this, TextRole::labelLarge));
    setTextColor(m_label, content);
    m_dot->setColor(m_color);
    // On a selected chip the dot has the same colour as the pill, so a ring in the content colour
    // is what sets it apart.
    m_dot->setOutlineColor(
        m_selected ? withAlpha(content, 0.28)
                   : withAlpha(PelorandThemeContext::colorScheme(this).outlineVariant, 0.5));
    if (m_trailing) {
        // The member is a plain QWidget pointer because the icon class is local to this source;
        // the cast holds as the constructor creates exactly that type.
        static_cast<ChipTrailingIcon*>(m_trailingIcon)->set(*m_trailing, content);
    }
    update();
}

// Repeats the row's margins, spacing and child sizes by hand, so keep it in step with the
// constructor. A label 60 wide gives 28 + 18 + 8 + 60 = 114, or 138 with a trailing icon.
QSize ThemeColorChip::sizeHint() const
{
    const QFontMetrics metrics(m_label->font());
    int width = 2 * kChipPadding + kDotSize + kGap + metrics.horizontalAdvance(text());
    if (m_trailing) {
        width += kGap + kIconSize;
    }
    return {width, kChipHeight};
}

void ThemeColorChip::changeEvent(QEvent* event)
{
    HoverButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
}

void ThemeColorChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    // Half the height turns the ends into semicircles: 20 at the usual height of 40.
    const double radius = box.height() / 2;
    QColor fill = m_selected ? m_color : withAlpha(m_color, 0.14);
    const QColor content = contentColor();
    // A pressed chip can be hovered too; testing the press first applies one layer, not both.
    if (isDown()) {
        fill = blendOver(fill, content, stateLayer::pressOpacity);
    } else if (isHovered()) {
        fill = blendOver(fill, content, stateLayer::hoverOpacity);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    // Drawn after the fill, which would otherwise cover it.
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, box, radius, PelorandThemeContext::colorScheme(this).primary);
    }
}
