#pragma once

#include "widgets/video/video_backend.h"

#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QWidget>

#include <optional>

class ComposerLocalFiles;
class ComposerVideoFallback;
class LocalVideoSurface;
class ShrinkableVideoNotice;

// A paused first frame of a local video file, at the left like the composer's pictures and
// shrunk like post images when it is large for the width. Preparing checks off the UI thread that
// the file exists (a UNC path or host-named file: address only when the program's own picker
// returned it), then loads it into an engine of the factory and pauses it, so it holds its first
// frame and never plays; nothing remote is ever opened. Until then the fallback shows, with a
// spinner while the engine prepares; a missing file or a failed engine leaves the fallback without
// one.
//
// A new path forgets the expanded form, disposes the engine and prepares again; a preparation
// overtaken by a newer one is disposed unseen (each carries a generation). A shrunk preview
// (its longer side over trigger x width) shows inside ShrinkableVideoNotice; a tap shows it at
// its fitted size until the next path.
//
// Object name: "composer-local-video-preview".
class LocalVideoPreview final : public QWidget {
    Q_OBJECT

public:
    LocalVideoPreview(const QString& path, const QString& label, double triggerWidthFactor,
                      double targetWidthFactor, VideoBackendFactory engines,
                      const ComposerLocalFiles& files, QWidget* parent = nullptr);
    ~LocalVideoPreview() override;

    void setPath(const QString& path);
    void setLabel(const QString& label);
    void setWidthFactors(double triggerWidthFactor, double targetWidthFactor);

    const QString& path() const { return m_path; }
    bool isInitializing() const { return m_initializing; }
    bool hasFailed() const { return m_failed; }
    bool isExpanded() const { return m_expanded; }
    // The prepared engine, or nullptr.
    VideoBackend* player() const { return m_player; }
    // The video's size once prepared: the picture's when one arrived, else from its aspect.
    std::optional<QSizeF> videoSize() const;
    bool isShrunk() const;
    bool showsFallback() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void prepare();
    void fileChecked(quint64 generation, bool exists);
    void engineReady(quint64 generation, VideoBackend* engine, double aspectRatio);
    void engineFailed(quint64 generation, VideoBackend* engine);
    void disposePlayer();
    void updateState();
    void relayout();

    QString m_path;
    QString m_label;
    double m_triggerWidthFactor;
    double m_targetWidthFactor;
    VideoBackendFactory m_engines;
    const ComposerLocalFiles& m_files;
    quint64 m_generation = 0;
    // The engine being prepared, and the prepared one.
    QPointer<VideoBackend> m_pending;
    QPointer<VideoBackend> m_player;
    double m_aspectRatio = 0;
    // The size of the last picture the sink showed, or empty.
    QSize m_pictureSize;
    bool m_expanded = false;
    bool m_initializing = false;
    bool m_failed = false;
    ComposerVideoFallback* m_fallback;
    ShrinkableVideoNotice* m_notice;
    LocalVideoSurface* m_surface;
};
