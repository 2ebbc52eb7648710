#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// Lies over the thread list while the search field is open: a lightly blurred, darkened
// picture of the list that fades in and out and says tapped when clicked. Hidden, it lets every
// click through.
class SearchVeil final : public QWidget {
    Q_OBJECT

public:
    static constexpr int fadeMs = 180;

    SearchVeil(QWidget* covered, QWidget* parent);

    void setShown(bool shown);
    bool isShown() const { return m_shown; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void takePicture();

    QPointer<QWidget> m_covered;
    QPixmap m_picture;
    QVariantAnimation* m_fade;
    double m_opacity = 0;
    bool m_shown = false;
};
