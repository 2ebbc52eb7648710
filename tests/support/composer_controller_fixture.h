#pragma once

#include "models/composer/quill_embed_keys.h"
#include "services/composer/composer_image_upload_service.h"
#include "support/held_composer_media.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/rich_text_composer_controller.h"

#include <QString>

#include <memory>
#include <optional>

// A composer controller over a held image picker and a held video upload.
struct ComposerControllerFixture {
    std::shared_ptr<HeldImagePicker> picker = std::make_shared<HeldImagePicker>();
    std::shared_ptr<HeldVideoUploadService> videos = std::make_shared<HeldVideoUploadService>();
    std::unique_ptr<RichTextComposerController> composer;

    explicit ComposerControllerFixture(RichTextComposerTexts texts = {},
                                       std::optional<QString> cropFolder = {})
        : composer(std::make_unique<RichTextComposerController>(
              picker, std::make_shared<NoopComposerImageUploadService>(), videos, std::move(texts),
              std::move(cropFolder)))
    {}

    RichTextComposerController& operator*() const { return *composer; }
    RichTextComposerController* operator->() const { return composer.get(); }
    ComposerDocumentController& document() const { return composer->controller(); }

    // Loads a document as the user's own edit would (the listener runs).
    void load(const QString& deltaJson,
              ComposerSelection selection = ComposerSelection::collapsed(0)) const
    {
        document().setDelta(QuillDelta::fromJsonString(deltaJson), selection);
    }
    QString delta() const { return composer->content().deltaJson.canonical().toJsonString(); }
};

// Short embed texts for the composer controller tests.
namespace composerEmbedText {

inline QString imageValue(const QString& id, const QString& label = QStringLiteral("图"),
                          const std::optional<QString>& source = std::nullopt)
{
    PelorandImagePlaceholderEmbedData data;
    data.attachmentId = id;
    data.label = label;
    data.sourceUrl = source;
    return data.toJsonString();
}

// One operation as JSON text, its value a JSON string.
inline QString embedOp(QLatin1StringView key, const QString& value)
{
    return json::dumpToString(QuillOp::embed(QString(key), json::toStd(value)).toJson());
}

inline QString imageOp(const QString& id, const QString& label = QStringLiteral("图"),
                       const std::optional<QString>& source = std::nullopt)
{
    return embedOp(quill_embed_keys::kImagePlaceholder, imageValue(id, label, source));
}

// A note whose body is the given operations (a JSON list text).
inline QString detailsOp(const QString& bodyJson)
{
    PelorandDetailsEmbedData data;
    data.summary = QStringLiteral("摘要");
    data.bodyDeltaJson = QuillDelta::fromJsonString(bodyJson);
    return embedOp(quill_embed_keys::kDetails, data.toJsonString());
}

// The body nested in `levels` notes, each alone on its line.
inline QString nestedInDetails(const QString& bodyJson, int levels)
{
    QString body = bodyJson;
    for (int i = 0; i < levels; ++i) {
        body = QStringLiteral("[") + detailsOp(body) + QStringLiteral(",{\"insert\":\"\\n\"}]");
    }
    return body;
}

} // namespace composerEmbedText
