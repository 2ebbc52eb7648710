#include "widgets/thread/sort_segmented_button.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kHeight = 40;
constexpr int kIconSize = 18;
constexpr int kFadeWidth = 16;

} // namespace

SortSegment::SortSegment(SortType sort, bool first, QWidget* parent)
    : HoverButton(parent)
    , m_sort(sort)
    , m_first(first)
{
    setObjectName(sort == SortType::newestReply ? QStringLiteral("thread-sort-newest-reply")
                                                : QStringLiteral("thread-sort-newest-publish"));
    setText(sortTypeLabel(sort));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

QSize SortSegment::sizeHint() const
{
    const QFontMetrics metrics(PelorandThemeContext::font(this, TextRole::labelLarge));
    return {24 + kIconSize + 8 + metrics.horizontalAdvance(text()) + 24, kHeight};
}

void SortSegment::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outer ends are round, the middle edge straight.
    const auto segmentShape = [this](const QRectF& box) {
        const double radius = box.height() / 2;
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        QPainterPath straight;
        straight.addRect(m_first ? box.adjusted(box.width() / 2, 0, 0, 0)
                                 : box.adjusted(0, 0, -box.width() / 2, 0));
        return shape.united(straight);
    };
    const QRectF box = QRectF(rect()).adjusted(m_first ? 0.5 : 0, 0.5, m_first ? 0 : -0.5, -0.5);
    const QPainterPath shape = segmentShape(box);
    const QColor content = isChecked() ? scheme.onSecondaryContainer : scheme.onSurface;
    QColor fill = isChecked() ? scheme.secondaryContainer : QColor(Qt::transparent);
    if (isDown() || isHovered()) {
        fill =
            blendOver(isChecked() ? fill : scheme.surface, content, stateLayer::opacity(isDown()));
    }
    painter.setPen(QPen(scheme.outline, 1));
    painter.setBrush(fill);
    painter.drawPath(shape);
    if (hasKeyboardFocus()) {
        const double inset = focusRing::kWidth / 2 + 0.5;
        focusRing::paint(painter,
                         segmentShape(QRectF(rect()).adjusted(m_first ? inset : 0, inset,
                                                              m_first ? 0 : -inset, -inset)),
                         scheme.primary);
    }

    const QFont font = PelorandThemeContext::font(this, TextRole::labelLarge);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text());
    const int wanted = kIconSize + 8 + textWidth;
    const int left = std::max(12, (width() - wanted) / 2);
    const QRectF icon(left, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    appIcons::paint(painter, icon,
                    m_sort == SortType::newestReply ? appIcons::update : appIcons::newBox, content,
                    kIconSize);
    const QRectF label(icon.right() + 8, 0, width() - 12 - (icon.right() + 8), height());
    painter.setFont(font);
    if (textWidth <= label.width()) {
        painter.setPen(content);
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
        return;
    }
    // Too long: the label fades out at the end instead of being cut hard.
    QLinearGradient gradient(label.right() - kFadeWidth, 0, label.right(), 0);
    gradient.setColorAt(0, content);
    gradient.setColorAt(1, withAlpha(content, 0));
    painter.setPen(QPen(QBrush(gradient), 1));
    painter.setClipRect(label);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
}

SortSegmentedButton::SortSegmentedButton(QWidget* parent)
    : QWidget(parent)
    , m_reply(new SortSegment(SortType::newestReply, true, this))
    , m_publish(new SortSegment(SortType::newestPublish, false, this))
{
    setObjectName(QStringLiteral("sort-switcher"));
    for (SortSegment* segment : {m_reply, m_publish}) {
        connect(segment, &QAbstractButton::clicked, this, [this, segment] {
            const SortType chosen = segment->sort();
            setSort(m_sort);
            if (chosen != m_sort) {
                Q_EMIT sortChosen(chosen);
            }
        });
    }
    setSort(SortType::newestReply);
}

void SortSegmentedButton::setSort(SortType sort)
{
    m_sort = sort;
    m_reply->setChecked(sort == SortType::newestReply);
    m_publish->setChecked(sort == SortType::newestPublish);
}

QSize SortSegmentedButton::sizeHint() const
{
    return {m_reply->sizeHint().width() + m_publish->sizeHint().width(), kHeight};
}

void SortSegmentedButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Each segment gets the width of its label and half of what is left; short of that, a
    // share in proportion to its label.
    const int replyHint = m_reply->sizeHint().width();
    const int hints = replyHint + m_publish->sizeHint().width();
    const int extra = width() - hints;
    const int replyWidth = extra >= 0 ? replyHint + extra / 2 : width() * replyHint / hints;
    m_reply->setGeometry(0, (height() - kHeight) / 2, replyWidth, kHeight);
    m_publish->setGeometry(replyWidth, (height() - kHeight) / 2, width() - replyWidth, kHeight);
}
