#pragma once

#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "widgets/composer/embeds/composer_embed_builder.h"

#include <QPointer>

class AppSettingsViewModel;
class ImageLoader;

// Builds the card of an image block ("pelorand-image-placeholder") in the program's frame with
// the kind word "image", its preview loaded through the loader and shrunk by the settings'
// factors (the card's defaults without settings). An edited caption goes to the update callback
// with the embed's offset; the remove button, unless read-only, to the remove callback. A value
// that is no readable record is left to the fallback builder.
class ImagePlaceholderEmbedBuilder final : public ComposerEmbedBuilder {
public:
    using UpdateCallback =
        std::function<void(qsizetype offset, const PelorandImagePlaceholderEmbedData&)>;

    ImagePlaceholderEmbedBuilder(UpdateCallback onUpdate,
                                 std::function<void(qsizetype)> onRemoveEmbed,
                                 BoundaryTapCallback onBoundaryTap, ImageLoader* imageLoader,
                                 AppSettingsViewModel* settings);

    QString key() const override;
    BlockEmbedFrame* build(const ComposerEmbedContext& context) override;
    bool update(BlockEmbedFrame* view, const ComposerEmbedContext& context) override;

private:
    UpdateCallback m_onUpdate;
    std::function<void(qsizetype)> m_onRemoveEmbed;
    BoundaryTapCallback m_onBoundaryTap;
    QPointer<ImageLoader> m_imageLoader;
    QPointer<AppSettingsViewModel> m_settings;
};
