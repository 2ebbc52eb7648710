#pragma once

#include <QPointer>
#include <QWidget>

class VideoBackend;
class VideoControlBar;
class VideoFrameView;

// A playing inline video: the picture with the control bar at its bottom, wired to the engine.
// The full-window toggle lays the player over its whole window and back into its box; Esc
// also leaves the full window. The engine belongs to the caller and must outlive the player.
//
// Object names: video-player, video-frame, video-control-bar and the bar's own.
class ThreadInlineVideoPlayer final : public QWidget {
    Q_OBJECT

public:
    ThreadInlineVideoPlayer(VideoBackend& backend, QWidget* parent = nullptr);
    ~ThreadInlineVideoPlayer() override;

    VideoControlBar* controlBar() const { return m_bar; }
    VideoFrameView* frameView() const { return m_frame; }
    bool isFullWindow() const { return m_home != nullptr; }
    void setFullWindow(bool fullWindow);
    // The corners of the box it plays in; square while it covers the window.
    void setCornerRadii(double top, double bottom);
    // Pauses a playing video, else plays (from the start once it has ended).
    void togglePlayback();

Q_SIGNALS:
    void optionsRequested();
    // Back in its box: the box lays it out again.
    void returnedHome();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncVolume();
    void applyCornerRadii();

    VideoBackend& m_backend;
    VideoFrameView* m_frame;
    VideoControlBar* m_bar;
    // The box the player came from while it covers the window.
    QPointer<QWidget> m_home;
    double m_topRadius = 0;
    double m_bottomRadius = 0;
};
