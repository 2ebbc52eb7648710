#pragma once

#include "models/thread_list/sort_type.h"

#include "widgets/common/hover_button.h"
#include <QWidget>

// One segment of the sort switch: an icon and a one-line label that fades out when too long.
class SortSegment final : public HoverButton {
    Q_OBJECT

public:
    SortSegment(SortType sort, bool first, QWidget* parent = nullptr);

    SortType sort() const { return m_sort; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SortType m_sort;
    bool m_first;
};

// The two-segment switch "最新回复" / "最新发布" with exactly one segment selected.
class SortSegmentedButton final : public QWidget {
    Q_OBJECT

public:
    explicit SortSegmentedButton(QWidget* parent = nullptr);

    void setSort(SortType sort);
    SortType sort() const { return m_sort; }
    QSize sizeHint() const override;

Q_SIGNALS:
    // The other segment was chosen.
    void sortChosen(SortType sort);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SortSegment* m_reply;
    SortSegment* m_publish;
    SortType m_sort = SortType::newestReply;
};
