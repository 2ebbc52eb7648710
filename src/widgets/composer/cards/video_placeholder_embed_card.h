#pragma once

#include "models/composer/composer_attachment.h"
#include "models/composer/pelorand_video_placeholder_embed_data.h"
#include "widgets/video/video_backend.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppSettingsViewModel;
class ComposerLocalFiles;
class ComposerVideoFallback;
class ImageLoader;
class LocalVideoPreview;
class PelorandShrinkableImage;
class QLabel;
class TonalIconButton;

// The card of a video block in the composer and in details bodies: a preview in a rounded box
// (radius 20, full width, at least 120 high) with the upload state of the video's attachment as
// a badge at its top left and, unless read-only and when a remove callback is given, "移除视频"
// at its top right; under it the attachment's error text in the error colour.
//
// The preview is, in this order: the poster (the record's, else the attachment's thumbnail)
// through the composer image preview, shrunk as post images are, with the play sign; else a
// paused frame of a local source (the record's source, the attachment's local path, signed or
// remote address, the first not blank) when it is no http, https, data or blob address; else
// the fallback with the label. The composer never plays a video and never fetches a remote one.
// The shrink factors follow the settings when there are any, else 1.4 (trigger) and 0.5.
//
// Object names: the card "composer-video-embed", the box "composer-video-preview-box", the
// poster "composer-video-preview", the badge "composer-video-badge", the remove button
// "composer-video-remove-button", the error "composer-video-error".
class VideoPlaceholderEmbedCard final : public QWidget {
    Q_OBJECT

public:
    using RemoveHandler = std::function<void()>;

    // What the card reads without owning it; each may be missing.
    struct Services {
        ImageLoader* imageLoader = nullptr;
        AppSettingsViewModel* settings = nullptr;
        // Without a factory a local preview shows the fallback.
        VideoBackendFactory engines;
        // The program's record of picked files when none.
        const ComposerLocalFiles* files = nullptr;
    };

    enum class PreviewKind { poster, localVideo, fallback };

    VideoPlaceholderEmbedCard(PelorandVideoPlaceholderEmbedData data,
                              std::optional<ComposerAttachment> attachment, bool readOnly,
                              Services services, QWidget* parent = nullptr);
    ~VideoPlaceholderEmbedCard() override;

    const PelorandVideoPlaceholderEmbedData& data() const { return m_data; }
    const std::optional<ComposerAttachment>& attachment() const { return m_attachment; }

    // A new record or attachment: the preview is made again only when its choice changed; a
    // local preview given another path prepares again in place.
    void setData(const PelorandVideoPlaceholderEmbedData& data,
                 const std::optional<ComposerAttachment>& attachment);
    void setOnRemove(RemoveHandler handler);

    PreviewKind previewKind() const { return m_kind; }
    LocalVideoPreview* localPreview() const;
    // The badge's text; empty when none shows.
    QString badgeText() const;
    QString errorText() const;

    // "上传中 N%" (N rounded, halves away from zero), "上传失败", "已就绪"; none for a pending
    // attachment or none.
    static std::optional<QString> badgeTextFor(const std::optional<ComposerAttachment>& attachment);
    // The record's source, the attachment's local path, signed or remote address: the first
    // not blank, trimmed.
    static QString resolvePreviewSourceUrl(const PelorandVideoPlaceholderEmbedData& data,
                                           const std::optional<ComposerAttachment>& attachment);
    // An address whose scheme, in lower case, is http, https, data or blob.
    static bool looksLikeRemoteSource(const QString& source);

private:
    void rebuildPreview();
    void showFallback();
    void updateBadge();
    void updateError();
    void updateButtons();
    void applyWidthFactors();
    void applyStyle();
    std::pair<double, double> widthFactors() const;

    PelorandVideoPlaceholderEmbedData m_data;
    std::optional<ComposerAttachment> m_attachment;
    bool m_readOnly;
    Services m_services;
    QPointer<AppSettingsViewModel> m_settings;
    RemoveHandler m_onRemove;
    PreviewKind m_kind = PreviewKind::fallback;
    QString m_previewKey;
    QWidget* m_box;
    QLabel* m_badge;
    TonalIconButton* m_removeButton = nullptr;
    QLabel* m_error;
    QPointer<QWidget> m_preview;
};
