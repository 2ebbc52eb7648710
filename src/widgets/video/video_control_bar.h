#pragma once

#include "theme/app_icons.h"
#include "widgets/common/hover_button.h"

#include <QWidget>

class QLabel;

// A round icon button of the video controls, drawn in white over the video.
class VideoControlButton final : public HoverButton {
    Q_OBJECT

public:
    VideoControlButton(appIcons::Glyph glyph, const QString& tooltip, QWidget* parent = nullptr);

    void setGlyph(appIcons::Glyph glyph, const QString& tooltip);
    appIcons::Glyph glyph() const { return m_glyph; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    appIcons::Glyph m_glyph;
};

// A horizontal bar with a handle for a fraction from 0 to 1: the seek bar and the volume.
// A press or a drag moves the handle and reports the new fraction.
class VideoSlider final : public QWidget {
    Q_OBJECT

public:
    explicit VideoSlider(QWidget* parent = nullptr);

    double value() const { return m_value; }
    // Ignored while the user drags.
    void setValue(double value);
    bool isDragging() const { return m_dragging; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void moved(double value);
    void released(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double valueAt(double x) const;
    void moveTo(double value);

    double m_value = 0;
    bool m_dragging = false;
};

// The controls under a playing video: play or pause, the seek bar with the time, the sound
// (mute and volume), the full-window toggle and the options.
//
// Object names: video-play-pause, video-seek-bar, video-time, video-mute, video-volume,
// video-full-window, video-options.
class VideoControlBar final : public QWidget {
    Q_OBJECT

public:
    explicit VideoControlBar(QWidget* parent = nullptr);

    void setPlaying(bool playing);
    void setPosition(qint64 positionMs);
    void setDuration(qint64 durationMs);
    void setVolume(double volume, bool muted);
    void setFullWindow(bool fullWindow);
    // Rounds the bottom corners of the shade (the bar sits at the bottom of a rounded card).
    void setBottomCornerRadius(double radius);

    QString timeText() const;
    // "m:ss", or "h:mm:ss" from one hour on.
    static QString formatTime(qint64 ms);

Q_SIGNALS:
    void playPauseClicked();
    void seekRequested(qint64 positionMs);
    void muteClicked();
    void volumeRequested(double volume);
    void fullWindowClicked();
    void optionsClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateTime();

    VideoControlButton* m_playPause;
    VideoSlider* m_seek;
    QLabel* m_time;
    VideoControlButton* m_mute;
    VideoSlider* m_volume;
    VideoControlButton* m_fullWindow;
    VideoControlButton* m_options;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    double m_bottomRadius = 0;
};
