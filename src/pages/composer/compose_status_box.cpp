/*
 * Shows a status as reduced text in a clamped label over a painted rounded background. Text passes
 * through setMessage, which stores the reduced form and hands that same form to the label;
 * showStatus adds the visibility.
 */
#include "pages/composer/compose_status_box.h"

#include "theme/pelorand_theme_context.h"
#include "utils/single_line_text.h"
#include "widgets/common/clamped_label.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kStatusBoxPadding = 12;
constexpr double kStatusBoxRadius = 12;

} // namespace

ComposeStatusBox::ComposeStatusBox(QWidget* parent)
    : QWidget(parent)
    , m_label(
          new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onSurfaceVariant, kMaxLines, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kStatusBoxPadding, kStatusBoxPadding, kStatusBoxPadding,
                               kStatusBoxPadding);
    layout->addWidget(m_label);
}

void ComposeStatusBox::setMessage(const QString& message)
{
    QString shown = text::singleLine(message);
    // Compares the reduced forms, so a message that differs only in what singleLine removes does
    // not touch the label.
    if (shown == m_message) {
        return;
    }
    m_message = std::move(shown);
    m_label->setDisplayText(m_message);
}

void ComposeStatusBox::showStatus(const std::optional<QString>& status)
{
    if (status) {
        setMessage(*status);
    }
    // Without a status the box hides but keeps its last text, so message() still returns it. An
    // empty string is still a status and leaves the box visible.
    setVisible(status.has_value());
}

void ComposeStatusBox::paintEvent(QPaintEvent* event)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.surfaceContainerHigh);
    // The label is a child widget and is painted after its parent, so the background ends up
    // beneath the text.
    painter.drawRoundedRect(QRectF(rect()), kStatusBoxRadius, kStatusBoxRadius);
    QWidget::paintEvent(event);
}
