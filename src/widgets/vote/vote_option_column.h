#pragma once

#include <QList>
#include <QWidget>

// The options of a text poll, one under the other, each as tall as it asks for the column's
// width. It places them itself, so that polls with thousands of options lay out in one pass:
// heights are cached per width and worked out again only after an option asked for it.
class VoteOptionColumn final : public QWidget {
    Q_OBJECT

public:
    explicit VoteOptionColumn(int gap, QWidget* parent = nullptr);

    // Takes the view over; placed below the others.
    void addView(QWidget* view);
    // Deletes every view.
    void clear();
    const QList<QWidget*>& views() const { return m_views; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int arrange(int width, bool apply) const;
    void invalidate();

    int m_gap;
    QList<QWidget*> m_views;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};
