#include "widgets/vote/vote_option_column.h"

#include <QEvent>

VoteOptionColumn::VoteOptionColumn(int gap, QWidget* parent)
    : QWidget(parent)
    , m_gap(gap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void VoteOptionColumn::addView(QWidget* view)
{
    view->setParent(this);
    m_views.append(view);
    view->show();
    invalidate();
}

void VoteOptionColumn::clear()
{
    for (QWidget* view : std::as_const(m_views)) {
        view->hide();
        // It may be the sender of the signal that brought us here.
        view->deleteLater();
    }
    m_views.clear();
    invalidate();
}

int VoteOptionColumn::arrange(int width, bool apply) const
{
    int y = 0;
    for (QWidget* view : m_views) {
        if (view->isHidden()) {
            continue;
        }
        if (y > 0) {
            y += m_gap;
        }
        const int height =
            view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
        if (apply) {
            view->setGeometry(0, y, width, height);
        }
        y += height;
    }
    return y;
}

int VoteOptionColumn::heightForWidth(int width) const
{
    if (width != m_cachedWidth) {
        m_cachedHeight = arrange(width, false);
        m_cachedWidth = width;
    }
    return m_cachedHeight;
}

QSize VoteOptionColumn::sizeHint() const
{
    const int width = std::max(this->width(), 320);
    return {width, heightForWidth(width)};
}

QSize VoteOptionColumn::minimumSizeHint() const
{
    return {80, 0};
}

void VoteOptionColumn::invalidate()
{
    m_cachedWidth = -1;
    updateGeometry();
}

bool VoteOptionColumn::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // An option asked for another height.
        invalidate();
        arrange(width(), true);
        return true;
    }
    return QWidget::event(event);
}

void VoteOptionColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}
