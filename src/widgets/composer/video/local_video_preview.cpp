/*
 * Turns a file path into a still picture by way of an asynchronous chain: prepare() checks the
 * file on a worker thread, fileChecked() creates an engine and loads the file, and engineReady()
 * or engineFailed() ends the attempt. The engine moves from m_pending to m_player when it is
 * ready, and videoSize() then decides between fallback and picture. Each step of the chain carries
 * the generation it began with, and a result whose generation is no longer current is dropped.
 * State changes end in updateState(), which refreshes the fallback, the size asked of the parent
 * and the places of the children.
 */
#include "widgets/composer/video/local_video_preview.h"

#include "platform/composer_local_files.h"
#include "widgets/common/pelorand_shrinkable_image.h"
#include "widgets/composer/video/composer_video_fallback.h"
#include "widgets/composer/video/local_video_surface.h"
#include "widgets/composer/video/shrinkable_video_notice.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QMouseEvent>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

// Without a picture yet, a prepared video is taken as this high at its aspect ratio.
constexpr double kNominalVideoHeight = 1080;

} // namespace

// The preview keeps a reference to files and asks it again at each preparation, so that object
// must outlive the preview.
LocalVideoPreview::LocalVideoPreview(const QString& path, const QString& label,
                                     double triggerWidthFactor, double targetWidthFactor,
                                     VideoBackendFactory engines, const ComposerLocalFiles& files,
                                     QWidget* parent)
    : QWidget(parent)
    , m_path(path)
    , m_label(label)
    , m_triggerWidthFactor(triggerWidthFactor)
    , m_targetWidthFactor(targetWidthFactor)
    , m_engines(std::move(engines))
    , m_files(files)
    , m_fallback(new ComposerVideoFallback(label, false, this))
    , m_notice(new ShrinkableVideoNotice(this))
    , m_surface(new LocalVideoSurface(this))
{
    setObjectName(QStringLiteral("composer-local-video-preview"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The picture's size comes from the frames, on a later turn of the event loop: the sink
    // announces a frame while it holds its own lock, and asking it for its size then (or
    // laying out, which asks it) never returns.
    connect(
        m_surface->videoSink(), &QVideoSink::videoFrameChanged, this,
        [this](const QVideoFrame& frame) {
            const QSize size = frame.size();
            // Frames without a picture are skipped, and so are those of the known size, so a
            // layout pass happens only when the size changes.
            if (!frame.isValid() || size == m_pictureSize) {
                return;
            }
            m_pictureSize = size;
            updateGeometry();
            relayout();
        },
        Qt::QueuedConnection);
    prepare();
    updateState();
}

LocalVideoPreview::~LocalVideoPreview()
{
    // The engines draw into the surface's sink: they go first.
    delete m_pending.data();
    delete m_player.data();
}

// The same path is a no-op: it neither retries a failed file nor folds an expanded preview. For a
// new one the old engine goes before prepare(), so that videoSize() is empty and the fallback
// shows in the meantime.
void LocalVideoPreview::setPath(const QString& path)
{
    if (path == m_path) {
        return;
    }
    m_path = path;
    m_expanded = false;
    disposePlayer();
    prepare();
    updateState();
}

void LocalVideoPreview::setLabel(const QString& label)
{
    m_label = label;
    m_fallback->setLabel(label);
}

void LocalVideoPreview::setWidthFactors(double triggerWidthFactor, double targetWidthFactor)
{
    m_triggerWidthFactor = triggerWidthFactor;
    m_targetWidthFactor = targetWidthFactor;
    updateGeometry();
    relayout();
}

void LocalVideoPreview::prepare()
{
    // Raising the generation makes file checks and engines still under way stale; their callbacks
    // compare it and give up.
    const quint64 generation = ++m_generation;
    // Stays false during the file check: the spinner starts only once the file is found and an
    // engine loads it.
    m_initializing = false;
    m_failed = false;
    const std::optional<QString> openable = m_files.openablePath(m_path);
    if (!openable) {
        fileChecked(generation, false);
        return;
    }
    auto* watcher = new QFutureWatcher<bool>(this);
    // Connected before setFuture(), so that a check that finishes at once is still noticed.
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        fileChecked(generation, watcher->result());
    });
    // The path is copied into the task, which touches nothing of the widget and may go on running
    // after the widget is gone.
    watcher->setFuture(QtConcurrent::run([file = *openable] { return QFileInfo(file).isFile(); }));
}

void LocalVideoPreview::fileChecked(quint64 generation, bool exists)
{
    if (generation != m_generation) {
        return;
    }
    // A factory without a create function ends like a missing file: failed, with no engine made.
    if (!exists || !m_engines.create) {
        m_failed = true;
        m_initializing = false;
        updateState();
        return;
    }
    m_initializing = true;
    m_failed = false;
    std::unique_ptr<VideoBackend> engine = m_engines.create();
    // Ownership passes from the unique_ptr to the Qt parent; m_pending only observes the engine.
    VideoBackend* raw = engine.release();
    raw->setParent(this);
    m_pending = raw;
    raw->setVideoSink(m_surface->videoSink());
    // The sink and both signals are connected before load(), so that neither a frame nor an
    // outcome raised early in loading is lost.
    connect(raw, &VideoBackend::ready, this, [this, generation, raw](double aspectRatio) {
        engineReady(generation, raw, aspectRatio);
    });
    connect(raw, &VideoBackend::failed, this,
            [this, generation, raw] { engineFailed(generation, raw); });
    updateState();
    raw->load(QUrl::fromLocalFile(*m_files.openablePath(m_path)));
}

// Pauses first, even an engine that is about to be dropped, since deleteLater() leaves it alive
// until the event loop gets to it. Only the awaited engine of the current generation becomes the
// player.
void LocalVideoPreview::engineReady(quint64 generation, VideoBackend* engine, double aspectRatio)
{
    // Held on its first frame: the composer never plays a video.
    engine->pause();
    if (generation != m_generation || engine != m_pending) {
        engine->disconnect(this);
        engine->deleteLater();
        return;
    }
    m_pending = nullptr;
    m_player = engine;
    m_aspectRatio = aspectRatio;
    m_initializing = false;
    m_failed = false;
    updateState();
}

// The engine is discarded in either case, but only a failure of the current generation may change
// the state; a late one must not mark the new path as failed.
void LocalVideoPreview::engineFailed(quint64 generation, VideoBackend* engine)
{
    engine->disconnect(this);
    engine->deleteLater();
    if (generation != m_generation) {
        return;
    }
    m_pending = nullptr;
    m_failed = true;
    m_initializing = false;
    updateState();
}

void LocalVideoPreview::disposePlayer()
{
    for (VideoBackend* engine : {m_pending.data(), m_player.data()}) {
        if (engine) {
            // The engine lives on until its deferred deletion, so it is cut off from the sink now;
            // otherwise it could still draw old frames into the surface the next engine uses.
            // Dropping the connections keeps its late signals out as well.
            engine->setVideoSink(nullptr);
            engine->disconnect(this);
            engine->deleteLater();
        }
    }
    m_pending = nullptr;
    m_player = nullptr;
    m_aspectRatio = 0;
    m_pictureSize = {};
}

// Empty until an engine is ready, even if the sink has already shown a frame of the pending one.
// Without a frame size the aspect ratio is used: 1.5 gives 1620 x 1080. A zero, negative or
// non-finite ratio gives no size, and the fallback stays.
std::optional<QSizeF> LocalVideoPreview::videoSize() const
{
    if (!m_player) {
        return std::nullopt;
    }
    if (m_pictureSize.width() > 0 && m_pictureSize.height() > 0) {
        return QSizeF(m_pictureSize);
    }
    if (m_aspectRatio > 0 && std::isfinite(m_aspectRatio)) {
        return QSizeF(kNominalVideoHeight * m_aspectRatio, kNominalVideoHeight);
    }
    return std::nullopt;
}

bool LocalVideoPreview::isShrunk() const
{
    const auto size = videoSize();
    return size && computePelorandShrinkableImageLayout(m_expanded, *size, width(),
                                                        m_targetWidthFactor, m_triggerWidthFactor)
                       .isShrunk;
}

bool LocalVideoPreview::showsFallback() const
{
    return !videoSize();
}

// Must use the same calculation and rounding as relayout(), or the parent would give a height that
// doesn't fit the children. Rounding up keeps fractions from being cut off: a shrunk height of
// 200.3 takes 201 plus the strip.
int LocalVideoPreview::heightForWidth(int width) const
{
    const auto size = videoSize();
    if (!size) {
        return m_fallback->heightForWidth(width);
    }
    const auto layout = computePelorandShrinkableImageLayout(
        m_expanded, *size, width, m_targetWidthFactor, m_triggerWidthFactor);
    return layout.isShrunk ? qCeil(layout.shrunkHeight) + ShrinkableVideoNotice::kStripHeight
                           : qCeil(layout.displayedHeight);
}

QSize LocalVideoPreview::sizeHint() const
{
    return {480, heightForWidth(480)};
}

void LocalVideoPreview::resizeEvent(QResizeEvent* event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void LocalVideoPreview::mouseReleaseEvent(QMouseEvent* event)
{
    // The notice's rectangle covers picture and strip, so a left click on either expands; other
    // clicks go to the base class. The children let the mouse through, which is why the event
    // arrives here.
    if (event->button() == Qt::LeftButton && isShrunk() &&
        m_notice->geometry().contains(event->position().toPoint())) {
        m_expanded = true;
        updateState();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void LocalVideoPreview::updateState()
{
    m_fallback->setShowProgress(m_initializing && !m_failed);
    // updateGeometry() makes the parent layout ask for the height again, but it may leave the size
    // as it is, and then no resize event comes; relayout() is therefore called directly too.
    updateGeometry();
    relayout();
}

// Places the children by hand from videoSize(): either the fallback alone, or the surface with the
// notice behind it when shrunk.
void LocalVideoPreview::relayout()
{
    const auto size = videoSize();
    m_fallback->setVisible(!size);
    if (!size) {
        m_notice->hide();
        m_surface->hide();
        m_fallback->setGeometry(0, 0, width(), m_fallback->heightForWidth(width()));
        unsetCursor();
        return;
    }
    const auto layout = computePelorandShrinkableImageLayout(
        m_expanded, *size, width(), m_targetWidthFactor, m_triggerWidthFactor);
    if (layout.isShrunk) {
        const int shrunkWidth = qCeil(layout.shrunkWidth);
        const int shrunkHeight = qCeil(layout.shrunkHeight);
        // Notice and surface share the top left corner and the width; the notice is taller by the
        // strip, which is the part left visible under the picture.
        m_notice->setGeometry(0, 0, shrunkWidth,
                              shrunkHeight + ShrinkableVideoNotice::kStripHeight);
        m_notice->show();
        m_surface->setGeometry(0, 0, shrunkWidth, shrunkHeight);
        setCursor(Qt::PointingHandCursor);
    } else {
        m_notice->hide();
        m_surface->setGeometry(0, 0, qCeil(layout.displayedWidth), qCeil(layout.displayedHeight));
        unsetCursor();
    }
    m_surface->show();
    // The surface must lie above the notice, whose filled card would otherwise hide the picture.
    m_surface->raise();
}
