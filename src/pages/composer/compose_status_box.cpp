#include "pages/composer/compose_status_box.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"

#include <QPainter>

namespace {

constexpr int kStatusBoxPadding = 12;
constexpr double kStatusBoxRadius = 12;

} // namespace

ComposeStatusBox::ComposeStatusBox(QWidget* parent)
    : QLabel(parent)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setContentsMargins(kStatusBoxPadding, kStatusBoxPadding, kStatusBoxPadding, kStatusBoxPadding);
    followTheme(this, [this] {
        setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
        setTextColor(this, PelorandThemeContext::colorScheme(this).onSurfaceVariant);
    });
}

void ComposeStatusBox::paintEvent(QPaintEvent* event)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.surfaceContainerHigh);
        painter.drawRoundedRect(QRectF(rect()), kStatusBoxRadius, kStatusBoxRadius);
    }
    QLabel::paintEvent(event);
}
