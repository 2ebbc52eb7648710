/*
 * Paints a rounded row with the dice notation and, when interactive, a settings caption and an
 * arrow that turns. The caption and the arrow are driven separately: setExpanded swaps the words
 * at once, while setOpenness takes the gradual value and repaints. HoverButton supplies the
 * pressed, hovered and keyboard-focus state that paintEvent reads. A row that is not interactive
 * has no settings label and ignores mouse presses and keys.
 */
#include "widgets/composer/cards/dice_preview_row.h"

#include "theme/app_icons.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/common/theme_hook.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double kPreviewRowRadius = 12;
constexpr int kPreviewRowHeight = 44;
constexpr int kPreviewArrowSize = 20;

// Leaves room for the arrow at the row's end; the row paints it turned.
class ArrowSpace final : public QWidget {
public:
    explicit ArrowSpace(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(kPreviewArrowSize, kPreviewArrowSize);
        // Lets the mouse through to the row, so pressing on the arrow works like pressing anywhere
        // else on it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};

} // namespace

DicePreviewRow::DicePreviewRow(bool interactive, QWidget* parent)
    : HoverButton(parent)
    , m_interactive(interactive)
{
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Without interaction the row stays out of the tab order, as there would be nothing to
    // activate.
    setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(8);
    auto* icon = new GlyphIcon(
        appIcons::eyeOutline, 18, [](const ColorScheme& scheme) { return scheme.onSurfaceVariant; },
        this);
    layout->addWidget(icon);
    m_previewLabel = new QLabel(QStringLiteral("预览"), this);
    layout->addWidget(m_previewLabel);
    layout->addStretch(1);
    m_notation = new QLabel(this);
    m_notation->setObjectName(QStringLiteral("composer-dice-notation"));
    m_notation->setTextFormat(Qt::PlainText);
    layout->addWidget(m_notation);
    if (m_interactive) {
        m_settingsLabel = new QLabel(QStringLiteral("展开设置"), this);
        m_settingsLabel->setObjectName(QStringLiteral("composer-dice-settings-label"));
        layout->addSpacing(4);
        layout->addWidget(m_settingsLabel);
        layout->addWidget(new ArrowSpace(this));
    }
    followTheme(this, [this] { applyStyle(); });
}

void DicePreviewRow::setNotation(const QString& notation)
{
    m_notation->setText(notation);
}

QString DicePreviewRow::notation() const
{
    return m_notation->text();
}

void DicePreviewRow::setExpanded(bool expanded)
{
    if (m_settingsLabel) {
        m_settingsLabel->setText(expanded ? QStringLiteral("收起设置")
                                          : QStringLiteral("展开设置"));
    }
}

void DicePreviewRow::setOpenness(double openness)
{
    // Only a repaint is needed: the space kept for the arrow has a fixed size, so turning it moves
    // nothing else.
    m_openness = openness;
    update();
}

QSize DicePreviewRow::sizeHint() const
{
    return {HoverButton::sizeHint().width(), kPreviewRowHeight};
}

QSize DicePreviewRow::minimumSizeHint() const
{
    // A minimum width of 0 lets the card become narrower than the row's texts would ask for.
    return {0, kPreviewRowHeight};
}

void DicePreviewRow::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.surfaceContainerHighest);
    painter.drawRoundedRect(QRectF(rect()), kPreviewRowRadius, kPreviewRowRadius);
    if (const double layer = stateLayer::opacity(isDown(), isHovered());
        m_interactive && layer > 0) {
        QColor over = scheme.onSurface;
        over.setAlphaF(layer);
        painter.setBrush(over);
        painter.drawRoundedRect(QRectF(rect()), kPreviewRowRadius, kPreviewRowRadius);
    }
    if (m_interactive) {
        // Must match the layout's right margin of 12 to fall on the ArrowSpace: a 300-wide row
        // puts the arrow at x = 300 - 12 - 20 = 268, and a height of 44 puts it at y = 12.
        const QRectF arrow(width() - 12 - kPreviewArrowSize, (height() - kPreviewArrowSize) / 2.0,
                           kPreviewArrowSize, kPreviewArrowSize);
        painter.save();
        // Moves the origin to the arrow's centre; otherwise the rotation would swing it around the
        // row's top left corner. Openness 0 points down, 0.5 is a quarter turn and 1 points up.
        painter.translate(arrow.center());
        painter.rotate(180.0 * m_openness);
        appIcons::paint(painter, arrow.translated(-arrow.center()), appIcons::chevronDown,
                        scheme.onSurfaceVariant, kPreviewArrowSize);
        // The focus ring below uses the row's own coordinates, so the shift and rotation must be
        // undone first.
        painter.restore();
        if (hasKeyboardFocus()) {
            focusRing::paint(painter, QRectF(rect()), kPreviewRowRadius, scheme.primary);
        }
    }
}

void DicePreviewRow::mousePressEvent(QMouseEvent* event)
{
    if (!m_interactive) {
        // An ignored press goes on to the parent widget, whereas the button's own handling could
        // take it.
        event->ignore();
        return;
    }
    HoverButton::mousePressEvent(event);
}

void DicePreviewRow::keyPressEvent(QKeyEvent* event)
{
    if (!m_interactive) {
        event->ignore();
        return;
    }
    HoverButton::keyPressEvent(event);
}

void DicePreviewRow::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    const QFont label = PelorandThemeContext::font(this, TextRole::labelLarge);
    m_previewLabel->setFont(label);
    setTextColor(m_previewLabel, scheme.onSurfaceVariant);
    QFont notation = PelorandThemeContext::font(this, TextRole::titleSmall);
    notation.setWeight(QFont::Bold);
    m_notation->setFont(notation);
    setTextColor(m_notation, scheme.onSurface);
    if (m_settingsLabel) {
        m_settingsLabel->setFont(label);
        setTextColor(m_settingsLabel, scheme.primary);
    }
}
