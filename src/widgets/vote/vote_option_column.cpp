#include "widgets/vote/vote_option_column.h"

#include <QEvent>

#include <algorithm>

namespace {

// Holds a group of the column's views; what they ask of their parent goes to the column.
class ViewGroup final : public QWidget {
public:
    explicit ViewGroup(VoteOptionColumn* column)
        : QWidget(column)
        , m_column(column)
    {}

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            m_column->relayout();
            return true;
        }
        return QWidget::event(event);
    }

private:
    VoteOptionColumn* m_column;
};

} // namespace

VoteOptionColumn::VoteOptionColumn(int gap, QWidget* parent)
    : QWidget(parent)
    , m_gap(gap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QWidget* VoteOptionColumn::viewParent()
{
    if (m_groups.size() * viewsPerGroup <= m_views.size()) {
        auto* group = new ViewGroup(this);
        m_groups.append(group);
        group->show();
    }
    return m_groups.constLast();
}

void VoteOptionColumn::addView(QWidget* view)
{
    view->setParent(viewParent());
    m_views.append(view);
    view->show();
    invalidate();
}

void VoteOptionColumn::clear()
{
    for (QWidget* group : std::as_const(m_groups)) {
        group->hide();
        // One of its views may be the sender of the signal that brought us here.
        group->deleteLater();
    }
    m_groups.clear();
    m_views.clear();
    invalidate();
}

int VoteOptionColumn::arrange(int width, bool apply) const
{
    int y = 0;
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        const qsizetype first = g * viewsPerGroup;
        const qsizetype end = std::min(m_views.size(), first + viewsPerGroup);
        // Within the group, from its own top.
        int inner = 0;
        for (qsizetype i = first; i < end; ++i) {
            QWidget* view = m_views.at(i);
            if (view->isHidden()) {
                continue;
            }
            if (inner > 0) {
                inner += m_gap;
            }
            const int height =
                view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
            // Most views stay where they are; setting their place anew costs all the same.
            if (const QRect place(0, inner, width, height); apply && view->geometry() != place) {
                view->setGeometry(place);
            }
            inner += height;
        }
        if (inner == 0) {
            continue;
        }
        if (y > 0) {
            y += m_gap;
        }
        if (const QRect place(0, y, width, inner); apply && m_groups.at(g)->geometry() != place) {
            m_groups.at(g)->setGeometry(place);
        }
        y += inner;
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

void VoteOptionColumn::relayout()
{
    invalidate();
    arrange(width(), true);
}

bool VoteOptionColumn::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // An option asked for another height.
        relayout();
        return true;
    }
    return QWidget::event(event);
}

void VoteOptionColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}
