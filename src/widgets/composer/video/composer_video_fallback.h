#pragma once

#include <QWidget>

class CircularSpinner;
class GlyphIcon;
class QLabel;

// What a video card shows when it has no picture of the video: a 16:9 box with a diagonal
// gradient from the primary colour (24 %) to the highest surface container, in its centre a
// spinner (24, stroke 2.2) while a preview is prepared or else a video icon (30), both in the
// primary colour, and under it the label, bold and centred.
//
// Object names: "composer-video-fallback", its spinner "composer-video-fallback-spinner", its
// icon "composer-video-fallback-icon", its label "composer-video-fallback-label".
class ComposerVideoFallback final : public QWidget {
    Q_OBJECT

public:
    ComposerVideoFallback(const QString& label, bool showProgress, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setShowProgress(bool showProgress);
    bool showsProgress() const { return m_showProgress; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyStyle();

    bool m_showProgress;
    CircularSpinner* m_spinner;
    GlyphIcon* m_icon;
    QLabel* m_label;
};
