#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QMovie>

#include <memory>

class QWidget;
struct DecodedImage;

// Plays an animated picture kept as bytes: each new frame repaints the view that shows it, and
// the view pauses it while hidden.
class AnimatedImagePlayer final {
public:
    AnimatedImagePlayer() = default;
    AnimatedImagePlayer(const AnimatedImagePlayer&) = delete;
    AnimatedImagePlayer& operator=(const AnimatedImagePlayer&) = delete;

    // Does nothing for a still picture or when already loaded; runs at once when the view shows.
    void load(const DecodedImage& image, QWidget* view);
    bool isLoaded() const { return m_movie != nullptr; }
    bool isRunning() const { return m_movie && m_movie->state() == QMovie::Running; }
    QPixmap currentPixmap() const { return m_movie->currentPixmap(); }
    QImage currentImage() const { return m_movie->currentImage(); }

    void resume();
    void pause();
    // Stops and lets go of the movie and its bytes; load() may start it again.
    void unload();

private:
    QByteArray m_data;
    QBuffer m_buffer;
    // Declared after the buffer it reads, so it goes first.
    std::unique_ptr<QMovie> m_movie;
};
