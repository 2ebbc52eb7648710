#include "widgets/thread/thread_title_widget.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/hover_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kSinglePageHeight = 64;
constexpr int kPagedHeight = 72;
constexpr int kBackSize = 40;

} // namespace

// A compact icon button: the arrow on a circle that shows on hover.
class ThreadTitleBackButton final : public HoverButton {
public:
    explicit ThreadTitleBackButton(QWidget* parent)
        : HoverButton(parent)
    {
        setObjectName(QStringLiteral("thread-title-back-button"));
        setToolTip(QStringLiteral("返回"));
        setAccessibleName(QStringLiteral("返回"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kBackSize, kBackSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || isHovered() || hasKeyboardFocus()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(scheme.onSurface, isDown() ? 0.12 : 0.08));
            painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        }
        appIcons::paint(painter, rect(), appIcons::arrowLeft, scheme.onSurface, 22);
    }
};

ThreadTitleWidget::ThreadTitleWidget(QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_back(new ThreadTitleBackButton(this))
    , m_title(new ClampedLabel(TextRole::titleMedium, &ColorScheme::onSurface, 1, this))
    , m_pageLine(new ClampedLabel(TextRole::labelMedium, &ColorScheme::onSurfaceVariant, 1, this))
{
    setObjectName(QStringLiteral("thread-title-header"));
    m_title->setObjectName(QStringLiteral("thread-title-text"));
    m_title->setWeight(QFont::Bold);
    m_pageLine->setObjectName(QStringLiteral("thread-title-page-line"));
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_pageLine);
    texts->addStretch(1);
    m_row->setSpacing(4);
    m_row->addWidget(m_back, 0, Qt::AlignVCenter);
    m_row->addLayout(texts, 1);
    connect(m_back, &QAbstractButton::clicked, this, &ThreadTitleWidget::backRequested);
    setValues(QString(), 1, 1);
}

void ThreadTitleWidget::setValues(const QString& title, int currentPage, int totalPages)
{
    m_totalPages = totalPages;
    const bool paged = totalPages > 1;
    m_row->setContentsMargins(8, paged ? 8 : 10, 16, 8);
    m_title->setDisplayText(title);
    m_pageLine->setDisplayText(
        paged ? QStringLiteral("第%1页 / 共%2页").arg(currentPage).arg(totalPages) : QString());
    m_pageLine->setVisible(paged);
    setMinimumHeight(paged ? kPagedHeight : kSinglePageHeight);
    updateGeometry();
}

QString ThreadTitleWidget::title() const
{
    return m_title->text();
}

QString ThreadTitleWidget::pageLine() const
{
    return m_pageLine->isVisibleTo(this) ? m_pageLine->text() : QString();
}

QSize ThreadTitleWidget::sizeHint() const
{
    return {320, m_totalPages > 1 ? kPagedHeight : kSinglePageHeight};
}

QSize ThreadTitleWidget::minimumSizeHint() const
{
    return {kBackSize + 24, m_totalPages > 1 ? kPagedHeight : kSinglePageHeight};
}

void ThreadTitleWidget::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.fillRect(rect(), scheme.surface);
    painter.fillRect(QRect(0, height() - 1, width(), 1), withAlpha(scheme.outlineVariant, 0.5));
}
