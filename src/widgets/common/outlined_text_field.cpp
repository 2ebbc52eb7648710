/*
 * Draws the outline, label and prefix of a text field around a frameless QLineEdit, which does the
 * editing. The prefix is painted and not part of the edit's text, so prefixWidth() both pushes the
 * edit aside in resizeEvent() and sizes the prefix in paintEvent(). Focus sits in the child, so
 * eventFilter() turns its focus changes into repaints of this widget.
 */
#include "widgets/common/outlined_text_field.h"

#include "theme/pelorand_theme_context.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kHeight = 48;
constexpr int kLabelTop = 8; // the outline starts below half the label
constexpr int kPadding = 12;
constexpr int kPrefixGap = 2;

} // namespace

OutlinedTextField::OutlinedTextField(const QString& label, const QString& prefix, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_prefix(prefix)
{
    m_edit = new QLineEdit(this);
    m_edit->setProperty("embedded", true);
    m_edit->setFrame(false);
    m_edit->setFont(PelorandThemeContext::font(this, TextRole::bodyLarge));
    m_edit->installEventFilter(this);
    // Focus given to the field goes on to the edit.
    setFocusProxy(m_edit);
    // Makes Qt repaint on enter and leave, which the hover colour chosen from underMouse() depends
    // on.
    setAttribute(Qt::WA_Hover);
}

void OutlinedTextField::setLabel(const QString& label)
{
    if (label != m_label) {
        m_label = label;
        update();
    }
}

QSize OutlinedTextField::sizeHint() const
{
    return {160, kHeight + kLabelTop};
}

int OutlinedTextField::prefixWidth() const
{
    if (m_prefix.isEmpty()) {
        return 0;
    }
    return QFontMetrics(m_edit->font()).horizontalAdvance(m_prefix) + kPrefixGap;
}

void OutlinedTextField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int left = kPadding + prefixWidth();
    const int editHeight = m_edit->sizeHint().height();
    // Centred in the outline, not in the whole widget: an edit 24 high sits at 8 + (48 - 24) / 2 =
    // 20.
    m_edit->setGeometry(left, kLabelTop + (kHeight - editHeight) / 2, width() - left - kPadding,
                        editHeight);
}

bool OutlinedTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void OutlinedTextField::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    const bool focused = m_edit->hasFocus();
    const bool enabled = isEnabled();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QFont labelFont = PelorandThemeContext::font(this, TextRole::bodySmall);
    const QFontMetrics labelMetrics(labelFont);
    const double border = focused ? 2.0 : 1.0;
    // A pen straddles its path, so the path moves in by half the pen: a focused border of 2 runs
    // along y = 9 and covers 8 to 10.
    const QRectF outline = QRectF(0, kLabelTop, width(), kHeight)
                               .adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QColor color = focused ? s.primary : (underMouse() ? s.onSurface : s.outline);
    if (!enabled) {
        color = s.onSurface;
        color.setAlphaF(0.12f);
    }

    // The label's notch: leave the outline open behind it.
    const double notchLeft = kPadding - 4;
    const double notchWidth = labelMetrics.horizontalAdvance(m_label) + 8;
    QPainterPath clip;
    clip.addRect(QRectF(rect()));
    QPainterPath notch;
    // The gap has 4 px of air on either side of the label: a label 40 wide opens it from x = 8 to
    // 56, with the text from 12 to 52. It reaches 1 px below the border, so that no trace of the
    // line is left.
    notch.addRect(QRectF(notchLeft, 0, notchWidth, kLabelTop + border + 1));
    painter.save();
    painter.setClipPath(clip.subtracted(notch));
    painter.setPen(QPen(color, border));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, 4, 4);
    // The clip has to be gone before the label is drawn, since the label lies in the area cut out.
    painter.restore();

    painter.setFont(labelFont);
    painter.setPen(focused ? s.primary : s.onSurfaceVariant);
    painter.drawText(QRectF(notchLeft + 4, 0, notchWidth, kLabelTop * 2),
                     Qt::AlignLeft | Qt::AlignVCenter, m_label);

    if (!m_prefix.isEmpty()) {
        painter.setFont(m_edit->font());
        painter.setPen(s.onSurfaceVariant);
        painter.drawText(
            QRectF(kPadding, m_edit->geometry().top(), prefixWidth(), m_edit->geometry().height()),
            Qt::AlignLeft | Qt::AlignVCenter, m_prefix);
    }
}
