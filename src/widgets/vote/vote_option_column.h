#pragma once

#include <QList>
#include <QWidget>

// The options of a text poll, one under the other, each as tall as it asks for the column's
// width. It places them itself, so that polls with thousands of options lay out in one pass:
// heights are cached per width and worked out again only after an option asked for it. The
// views sit in groups of a hundred, each group a widget of its own: a widget that moves or
// repaints is weighed against each of its siblings, so that thousands of siblings made every
// move cost thousands, and an option that grew moved all the options below it.
class VoteOptionColumn final : public QWidget {
    Q_OBJECT

public:
    static constexpr int viewsPerGroup = 100;

    explicit VoteOptionColumn(int gap, QWidget* parent = nullptr);

    // The parent a view to be added next should be made with: taking it over costs less.
    QWidget* viewParent();
    // Takes the view over; placed below the others.
    void addView(QWidget* view);
    // Deletes every view.
    void clear();
    const QList<QWidget*>& views() const { return m_views; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A view asked for another height: the column lays itself out again.
    void relayout();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int arrange(int width, bool apply) const;
    void invalidate();

    int m_gap;
    QList<QWidget*> m_views;
    QList<QWidget*> m_groups;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};
