#pragma once

#include <QWidget>

class ComposerVideoOverlay;
class QVideoSink;
class VideoFrameView;

// A local video's held frame: black, the engine's picture fitted whole, the play sign on top.
// The frame takes no pointer input.
//
// Object names: "composer-local-video-surface", its frame "composer-local-video-frame".
class LocalVideoSurface final : public QWidget {
    Q_OBJECT

public:
    explicit LocalVideoSurface(QWidget* parent = nullptr);

    QVideoSink* videoSink() const;
    VideoFrameView* frameView() const { return m_frame; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    VideoFrameView* m_frame;
    ComposerVideoOverlay* m_overlay;
};
