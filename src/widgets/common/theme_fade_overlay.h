#pragma once

#include <QImage>
#include <QWidget>

class QVariantAnimation;

// Lays a picture of the window as it looked before a theme switch over the window and fades it
// out, so light and dark blend instead of jumping. Deletes itself when done.
class ThemeFadeOverlay final : public QWidget {
    Q_OBJECT

public:
    static constexpr int durationMs = 200;

    // Takes the picture the window shows now; call before the new theme is applied, then
    // start().
    explicit ThemeFadeOverlay(QWidget* window);
    ~ThemeFadeOverlay() override;

    void start();
    double opacity() const { return m_opacity; }
    // The picture faded out.
    const QImage& picture() const { return m_before; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QImage m_before;
    double m_opacity = 1.0;
    QVariantAnimation* m_animation;
};
