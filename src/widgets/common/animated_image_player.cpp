/*
 * Runs a QMovie over encoded picture bytes held here and repaints the view on each new frame.
 * Loading sets up bytes, buffer and movie in that order, since each reads from the one before;
 * unloading goes in reverse.
 */
#include "widgets/common/animated_image_player.h"

#include "services/media/decoded_image.h"

#include <QWidget>

void AnimatedImagePlayer::load(const DecodedImage& image, QWidget* view)
{
    if (m_movie || !image.isAnimated()) {
        return;
    }
    m_data = image.animationData;
    m_buffer.setBuffer(&m_data);
    m_buffer.open(QIODevice::ReadOnly);
    // A child of the view, so it can be found there; this player still deletes it first.
    m_movie.reset(new QMovie(&m_buffer, image.animationFormat, view));
    m_movie->setCacheMode(QMovie::CacheNone);
    QObject::connect(m_movie.get(), &QMovie::frameChanged, view, [view] { view->update(); });
    if (view->isVisible()) {
        m_movie->start();
    }
}

void AnimatedImagePlayer::resume()
{
    if (!m_movie) {
        return;
    }
    // A paused movie continues from its current frame; NotRunning includes one loaded while its
    // view was hidden.
    if (m_movie->state() == QMovie::Paused) {
        m_movie->setPaused(false);
    } else if (m_movie->state() == QMovie::NotRunning) {
        m_movie->start();
    }
}

void AnimatedImagePlayer::pause()
{
    if (m_movie) {
        m_movie->setPaused(true);
    }
}

void AnimatedImagePlayer::unload()
{
    m_movie.reset();
    m_buffer.close();
    m_data = QByteArray();
}
