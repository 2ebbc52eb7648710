#pragma once

#include <QPointer>
#include <QWidget>

// The rounded box of a media card's preview: the content (a picture, a frame or a fallback)
// fills its width, centred on its height of at least the minimum, and small widgets float over
// its top corners. Children are clipped to the rounded corners.
class ComposerMediaPreviewBox final : public QWidget {
public:
    ComposerMediaPreviewBox(const QString& objectName, double radius, QWidget* parent);

    void setContent(QWidget* content);
    // Either may be null.
    void setCorners(QWidget* topLeft, QWidget* topRight);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void relayout();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int contentHeight(int width) const;

    double m_radius;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_topLeft;
    QPointer<QWidget> m_topRight;
};
