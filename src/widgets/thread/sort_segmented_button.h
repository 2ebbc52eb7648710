#pragma once

#include "models/thread_list/sort_type.h"

#include <QWidget>

class SegmentedButton;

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
    SegmentedButton* m_segments;
    SortType m_sort = SortType::newestReply;
};
