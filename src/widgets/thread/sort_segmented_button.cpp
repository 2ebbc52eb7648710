/*
 * Translates between SortType values for callers and segment indexes for the inner
 * SegmentedButton, and keeps that control stretched over the whole widget.
 */
#include "widgets/thread/sort_segmented_button.h"

#include "theme/app_icons.h"
#include "widgets/common/segmented_button.h"

namespace {

// The segments in their order.
constexpr SortType kSorts[] = {SortType::newestReply, SortType::newestPublish};

} // namespace

SortSegmentedButton::SortSegmentedButton(QWidget* parent)
    : QWidget(parent)
    , m_segments(new SegmentedButton(this))
{
    setObjectName(QStringLiteral("sort-switcher"));
    // Added in the order of kSorts, because a chosen index is looked up there: index 1 emits
    // newestPublish.
    m_segments->addSegment(QStringLiteral("thread-sort-newest-reply"),
                           sortTypeLabel(SortType::newestReply), appIcons::update);
    m_segments->addSegment(QStringLiteral("thread-sort-newest-publish"),
                           sortTypeLabel(SortType::newestPublish), appIcons::newBox);
    // A choice only emits sortChosen; m_sort changes through setSort alone.
    connect(m_segments, &SegmentedButton::segmentChosen, this,
            [this](int index) { Q_EMIT sortChosen(kSorts[index]); });
    setSort(SortType::newestReply);
}

void SortSegmentedButton::setSort(SortType sort)
{
    m_sort = sort;
    // The indexes must match kSorts too.
    m_segments->setSelectedIndex(sort == SortType::newestReply ? 0 : 1);
}

QSize SortSegmentedButton::sizeHint() const
{
    return m_segments->sizeHint();
}

void SortSegmentedButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_segments->setGeometry(rect());
}
