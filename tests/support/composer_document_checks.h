#pragma once

#include "models/composer/quill_embed_keys.h"
#include "viewModels/composer/composer_document_controller.h"

#include <QString>
#include <QTextBlock>
#include <QTextDocument>

// What every state of the composer's document must satisfy: the delta's length is the
// document's character count and the plain text's length, every block embed stands alone on
// its line, and no lone surrogate reaches the delta. Empty when all hold, else what failed.
inline QString composerDocumentFault(const ComposerDocumentController& controller)
{
    const QuillDelta delta = controller.delta();
    const qsizetype characters = controller.document()->characterCount();
    if (delta.length() != characters || controller.length() != characters ||
        controller.plainText().size() != characters) {
        return QStringLiteral("lengths differ: delta %1, document %2, plain text %3")
            .arg(delta.length())
            .arg(characters)
            .arg(controller.plainText().size());
    }
    if (!(delta == delta.canonical())) {
        return QStringLiteral("the delta is not canonical");
    }
    for (const ComposerEmbed& embed : controller.embeds()) {
        const QTextBlock block = controller.document()->findBlock(int(embed.offset));
        if (embed.isBlock && block.length() != 2) {
            return QStringLiteral("block embed at %1 shares its line").arg(embed.offset);
        }
    }
    const QString text = delta.toJsonString();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            return QStringLiteral("a lone surrogate at %1").arg(i);
        }
    }
    return {};
}

// Short forms for the composer document tests' JSON texts.
namespace composerTestText {

// A JSON text written as a raw literal.
inline QString j(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

inline QuillDelta deltaOf(const QString& json)
{
    return QuillDelta::fromJsonString(json);
}

// The canonical compact form of a delta's JSON text.
inline QString compact(const QString& json)
{
    return deltaOf(json).canonical().toJsonString();
}

} // namespace composerTestText
