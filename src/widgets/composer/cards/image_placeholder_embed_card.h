#pragma once

#include "models/composer/pelorand_image_placeholder_embed_data.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppSettingsViewModel;
class ComposerImageFallback;
class ImageLoader;
class PelorandShrinkableImage;
class QLabel;
class QToolButton;

// The card of an image embed in the composer and in details bodies: a preview of the picture
// (a picked file or an uploaded address, see resolveComposerImageProvider) in a rounded box at
// least 120 high, shrunk as post images are when it is large for the width, then the caption
// (trimmed) when it has one. Unless read-only, a bar over the box's top right corner holds
// "编辑图片说明", which asks for a new caption, and, when a remove callback is given, "移除图片".
// A picture that cannot be shown (no source, a refused or missing file, a failed download,
// bytes that are no picture) gives way to the fallback with the record's label.
//
// The card keeps nothing of the document: it shows the record it is given and reports an edited
// caption through onChanged. The shrink factors follow the settings when there are any, else
// 1.4 (trigger) and 0.5 (target).
//
// Object names: the card "composer-image-embed", the box "composer-image-preview-box", the
// picture "composer-image-preview" inside the shrinkable image, the fallback
// "composer-image-fallback", the buttons "composer-image-edit-button" and
// "composer-image-remove-button", the caption "composer-image-caption".
class ImagePlaceholderEmbedCard final : public QWidget {
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(const PelorandImagePlaceholderEmbedData&)>;
    using RemoveHandler = std::function<void()>;

    // Without a loader no picture is loaded and the fallback shows.
    ImagePlaceholderEmbedCard(PelorandImagePlaceholderEmbedData data, bool readOnly,
                              ImageLoader* imageLoader, AppSettingsViewModel* settings,
                              QWidget* parent = nullptr);

    const PelorandImagePlaceholderEmbedData& data() const { return m_data; }
    bool isReadOnly() const { return m_readOnly; }

    // A new record for the live card: the preview is made again only when the source changed,
    // so an expanded picture stays expanded while only its caption changes.
    void setData(const PelorandImagePlaceholderEmbedData& data);
    void setOnChanged(ChangeHandler handler) { m_onChanged = std::move(handler); }
    void setOnRemove(RemoveHandler handler);

    // The shrinkable preview, or nullptr while the fallback shows.
    PelorandShrinkableImage* preview() const;
    bool showsFallback() const;

    // Opens the caption dialog; "保存" reports the record with the caption exactly as typed.
    QCoro::Task<> editCaption();

private:
    void rebuildPreview();
    void showFallback();
    void updateCaption();
    void updateButtons();
    void applyWidthFactors();
    void applyStyle();

    PelorandImagePlaceholderEmbedData m_data;
    bool m_readOnly;
    ImageLoader* m_imageLoader;
    QPointer<AppSettingsViewModel> m_settings;
    ChangeHandler m_onChanged;
    RemoveHandler m_onRemove;
    QWidget* m_box = nullptr;
    QWidget* m_actionBar = nullptr;
    QToolButton* m_editButton = nullptr;
    QToolButton* m_removeButton = nullptr;
    QLabel* m_caption = nullptr;
    // One of the two fills the box.
    QPointer<PelorandShrinkableImage> m_preview;
    QPointer<ComposerImageFallback> m_fallback;
    // The trimmed source the preview was made for.
    QString m_previewSource;
};
