/*
 * Shows the divider between two groups of replies: a centred pill with icon and label, and a thin
 * line on each side of it. The pill is a child widget that measures and paints itself; the row
 * places it and paints the lines around its current geometry. So the pill has to be placed before
 * the lines are painted, which happens on resize and on a change of content width.
 */
#include "widgets/thread/thread_replies_section_divider.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPillPaddingX = 14;
constexpr int kPillPaddingY = 10;
constexpr int kIconSize = 18;
constexpr int kIconGap = 8;
constexpr int kPillMargin = 12;
const QString kLabel = QStringLiteral("全部回复");

} // namespace

// Stays outside the unnamed namespace because the header forward-declares this very class for its
// pointer member.
class ThreadRepliesDividerPill final : public QWidget {
public:
    explicit ThreadRepliesDividerPill(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("thread-replies-section-divider"));
        setAccessibleName(kLabel);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(labelFont());
        const int textHeight = std::max(kIconSize, metrics.height());
        // Without the label the width is 2 * 14 + 18 + 8 = 54. The height follows the taller of
        // icon and text: a text height of 20 gives 40.
        return {2 * kPillPaddingX + kIconSize + kIconGap + metrics.horizontalAdvance(kLabel),
                2 * kPillPaddingY + textHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the one-pixel outline, which is centred on the path, inside
        // the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(withAlpha(scheme.outlineVariant, 0.55), 1));
        painter.setBrush(scheme.surfaceContainerHigh);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const QRectF icon(kPillPaddingX, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
        appIcons::paint(painter, icon, appIcons::forum, scheme.primary, kIconSize);
        painter.setFont(labelFont());
        painter.setPen(scheme.onSurface);
        // The box runs past the right edge, which does no harm as left alignment alone fixes where
        // the label starts.
        painter.drawText(QRectF(icon.right() + kIconGap, 0, width(), height()),
                         Qt::AlignLeft | Qt::AlignVCenter, kLabel);
    }

private:
    // Shared by measuring and painting, so the label fits the width that sizeHint reserved.
    QFont labelFont() const
    {
        QFont font = PelorandThemeContext::font(this, TextRole::labelLarge);
        font.setWeight(QFont::Bold);
        return font;
    }
};

ThreadRepliesSectionDivider::ThreadRepliesSectionDivider(double maxContentWidth, QWidget* parent)
    : QWidget(parent)
    , m_maxContentWidth(maxContentWidth)
    , m_pill(new ThreadRepliesDividerPill(this))
{
    setObjectName(QStringLiteral("thread-replies-section-divider-row"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ThreadRepliesSectionDivider::setMaxContentWidth(double maxContentWidth)
{
    if (m_maxContentWidth == maxContentWidth) {
        return;
    }
    m_maxContentWidth = maxContentWidth;
    placePill();
    // The pill is centred in the row, so its geometry may well stay the same; the lines still
    // change length and need their own repaint.
    update();
}

QRect ThreadRepliesSectionDivider::rowRect() const
{
    int width = this->width();
    // An infinite width means no limit and must not reach the cast to int. With a limit of 960 in
    // a widget 1200 wide, the row is 984 wide and starts at x = 108.
    if (std::isfinite(m_maxContentWidth)) {
        width = std::min(width, int(m_maxContentWidth) + 24);
    }
    return {(this->width() - width) / 2, 0, width, height()};
}

QSize ThreadRepliesSectionDivider::sizeHint() const
{
    return {m_pill->sizeHint().width() + 2 * kPillMargin, m_pill->sizeHint().height()};
}

void ThreadRepliesSectionDivider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePill();
}

void ThreadRepliesSectionDivider::placePill()
{
    const QSize pill = m_pill->sizeHint();
    const QRect row = rowRect();
    m_pill->setGeometry(row.x() + (row.width() - pill.width()) / 2, (height() - pill.height()) / 2,
                        pill.width(), pill.height());
}

void ThreadRepliesSectionDivider::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    const QRect row = rowRect();
    const QColor line = withAlpha(scheme.outlineVariant, 0.72);
    const int y = height() / 2;
    const QRect pill = m_pill->geometry();
    painter.fillRect(QRect(row.left(), y, std::max(0, pill.left() - kPillMargin - row.left()), 1),
                     line);
    // QRect::right() is the last pixel inside, hence the + 1 here and on the row. In a row from
    // 108, 984 wide, a pill 150 wide sits at 525: the left line covers 405 pixels from 108, the
    // right one 405 from 687. A row too narrow for lines gives a width of 0.
    const int rightStart = pill.right() + 1 + kPillMargin;
    painter.fillRect(QRect(rightStart, y, std::max(0, row.right() + 1 - rightStart), 1), line);
}
