#pragma once

#include "widgets/composer/embeds/composer_embed_builder.h"
#include "widgets/video/video_backend.h"

#include <memory>
#include <vector>

class AppSettingsViewModel;
class ComposerDocumentController;
class ImageLoader;

// What the cards of a note's body read: the image loader, the settings with the shrink factors
// and the engines of local video previews (each may be absent; the cards then fall back).
struct DetailsBodyEmbedServices {
    ImageLoader* imageLoader = nullptr;
    AppSettingsViewModel* settings = nullptr;
    VideoBackendFactory videoEngines;
};

// The builders of an editor over a note's body, in order: divider, dice, card link, image,
// video (never with an attachment), poll, nested note (the unsupported card
// "暂不支持嵌套折叠说明"), then the given unsupported builder. None has tap zones. Each is
// read-only when forcedReadOnly is set or the body's editor is read-only; otherwise removing a
// card deletes its one character from the body (caret there), and a change of a dice, card
// link or image card replaces that character by the new record (caret after it). They edit
// the body's own controller only, which stays with its owner and outlives the builders' views.
std::vector<std::shared_ptr<ComposerEmbedBuilder>>
buildDetailsBodyEmbedBuilders(ComposerDocumentController* body,
                              std::shared_ptr<ComposerEmbedBuilder> unsupported,
                              bool forcedReadOnly, const DetailsBodyEmbedServices& services);
