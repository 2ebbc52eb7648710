#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QTimer;

// The options of a text poll, one under the other, each as tall as it asks for the column's
// width. A poll may have thousands of options, and a view for each would take seconds to make
// and to keep laid out, so the column makes views only for the rows on screen and a screenful
// around them, as they come into view, a few per turn of the event loop, and lets go of views
// far out of view. A row without a
// view is measured by the owner's measure function, a share of rows per turn of the event loop:
// until then it counts as tall as the rows measured so far on average.
class VoteOptionColumn final : public QWidget {
    Q_OBJECT

public:
    // Makes the view of the row at the index, as a child of the parent.
    using MakeView = std::function<QWidget*(qsizetype index, QWidget* parent)>;
    // The height of the row at the index for the width, without a view.
    using MeasureRow = std::function<int(qsizetype index, int width)>;

    static constexpr int rowsMeasuredPerTurn = 400;
    static constexpr int viewsMadePerTurn = 12;

    VoteOptionColumn(int gap, MakeView make, MeasureRow measure, QWidget* parent = nullptr);

    // Deletes every view; the column now has that many rows, none measured. The first rows get
    // their views at once.
    void reset(qsizetype count);
    // Every row may have another height now: the rows are measured again a share at a time.
    // The views keep their rows.
    void remeasure();
    // The row may have another height now.
    void remeasure(qsizetype index);

    qsizetype rowCount() const { return qsizetype(m_heights.size()); }
    // The view of the row, or null while it has none.
    QWidget* view(qsizetype index) const { return m_views.at(size_t(index)); }
    // The rows with a view, in order.
    std::vector<qsizetype> rowsWithViews() const;
    // Every row has its height for the column's width.
    bool isMeasured() const { return m_unmeasured == 0; }
    // The rectangle of the row in the column.
    QRect rowRect(qsizetype index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static constexpr int kUnmeasured = -1;

    int rowHeight(qsizetype index) const;
    void updateTops() const;
    // Puts the views in place, after the rows' heights may have changed.
    void arrange();
    // Makes the views the part in view wants and lets go of those far from it.
    void fitViews();
    // The rows whose rectangles meet the band from top to bottom.
    std::pair<qsizetype, qsizetype> rowsBetween(int top, int bottom) const;
    void makeView(qsizetype index);
    void measureShare();
    // Every row but those with a view is to be measured again.
    void markUnmeasured();
    void setMeasured(qsizetype index, int height);

    int m_gap;
    MakeView m_make;
    MeasureRow m_measure;
    // Per row: its last known height, or kUnmeasured.
    std::vector<int> m_heights;
    // Per row: its height is that of the poll and the width as they are now.
    std::vector<bool> m_fresh;
    std::vector<QWidget*> m_views;
    // Per row: its top, and one more: the height of the whole column.
    mutable std::vector<int> m_tops;
    mutable bool m_topsStale = true;
    qsizetype m_unmeasured = 0;
    qsizetype m_nextToMeasure = 0;
    // What a row never measured counts as.
    int m_estimate = 48;
    int m_measuredWidth = -1;
    QTimer* m_measureTimer;
    QTimer* m_fitTimer;
};
