/*
 * Builds and paints a bar of equal, checkable pills, each paired with a theme preference. The bar
 * does not decide which pill is checked; options() hands the pairs to its user for that. Each pill
 * paints itself from its checked, hover, press and focus state, and the bar paints just the track
 * behind them.
 */
#include "widgets/settings/theme_mode_selector.h"

#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int kBarHeight = 44;
constexpr int kInset = 4;

} // namespace

ThemeModeOption::ThemeModeOption(const QString& label, QWidget* parent)
    : HoverButton(parent)
{
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ThemeModeOption::sizeHint() const
{
    const QFontMetrics metrics(PelorandThemeContext::font(this, TextRole::labelLarge));
    // The pill is 44 - 8 = 36 high, filling the bar between its insets. The extra 24 leaves 12 on
    // each side of the centred text.
    return {metrics.horizontalAdvance(text()) + 24, kBarHeight - 2 * kInset};
}

void ThemeModeOption::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const double radius = box.height() / 2;
    const bool on = isChecked();
    const QColor content = on ? s.onPrimary : s.onSurfaceVariant;
    QColor fill = on ? s.primary : QColor(Qt::transparent);
    const double layer = stateLayer::opacity(isDown(), isHovered());
    if (layer > 0) {
        // A checked pill has a solid fill to blend the layer into. An unchecked one is
        // transparent, so the content colour at the layer's opacity becomes the fill itself.
        fill = on ? blendOver(fill, content, layer) : withAlpha(content, layer);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, box, radius, s.primary);
    }
    painter.setFont(PelorandThemeContext::font(this, TextRole::labelLarge));
    painter.setPen(content);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

ThemeModeSelector::ThemeModeSelector(QWidget* parent)
    : QWidget(parent)
{
    setMaximumWidth(kMaxWidth);
    setFixedHeight(kBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(kInset);
    const std::pair<QString, AppThemePreference> choices[] = {
        {QStringLiteral("跟随系统"), AppThemePreference::system},
        {QStringLiteral("浅色"), AppThemePreference::light},
        {QStringLiteral("深色"), AppThemePreference::dark},
    };
    // The equal stretch shares the width: at 360, the insets and gaps take 16 and each pill gets
    // about 114. Adding a pill to the row makes it a child of the bar, so m_options holds pointers
    // it does not own.
    for (const auto& [label, preference] : choices) {
        auto* option = new ThemeModeOption(label);
        option->setObjectName(QStringLiteral("settings-theme-mode-") + preference.storageValue());
        row->addWidget(option, 1);
        m_options.append({option, preference});
    }
}

void ThemeModeSelector::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(s.outlineVariant, 1));
    painter.setBrush(s.surfaceContainerHigh);
    // The pills' radius of 18 plus the inset of 4 makes 22, so their ends run parallel to the
    // bar's rounded ends.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}
