#pragma once

#include "models/composer/composer_attachment.h"
#include "models/composer/quill_delta.h"

#include <QList>
#include <QString>

#include <optional>

// What a composer holds and hands on: its document, the attachments the document names, and the
// post HTML filled in at send time.
struct RichTextComposerContent {
    QuillDelta deltaJson = QuillDelta::empty();
    QList<ComposerAttachment> attachments;
    std::optional<QString> bodyHtml;

    static RichTextComposerContent empty() { return {}; }

    // None keeps a field; clearBodyHtml drops the body HTML whatever bodyHtml says.
    struct CopyWith {
        std::optional<QuillDelta> deltaJson;
        std::optional<QList<ComposerAttachment>> attachments;
        std::optional<QString> bodyHtml;
        bool clearBodyHtml = false;
    };
    RichTextComposerContent copyWith(const CopyWith& changes) const;

    // The document is not meaningfully empty, or there is an attachment.
    bool hasPublishableContent() const;

    friend bool operator==(const RichTextComposerContent&,
                           const RichTextComposerContent&) = default;
};
