#pragma once

#include "utils/json.h"

#include <QString>

#include <functional>

class BlockEmbedFrame;
class ComposerDocumentController;
class QWidget;

// What a builder is given to build the view of one embed.
struct ComposerEmbedContext {
    ComposerDocumentController* controller = nullptr;
    // The embed's kind.
    QString key;
    // The embed's value as stored; for the program's own kinds the JSON text of the record.
    Json value;
    // The embed's document offset at the moment of the call, or -1 once the embed is gone:
    // cards act on the embed they belong to, wherever edits above it have moved it.
    std::function<qsizetype()> offset;
    bool readOnly = false;

    // The value when it is a text (the record's JSON text), else empty.
    QString recordText() const;
};

// Builds the view of the embeds of one kind. The first builder whose key equals an embed's kind
// builds it; a builder that cannot read the value gives nothing and the fallback builds it.
class ComposerEmbedBuilder {
public:
    virtual ~ComposerEmbedBuilder() = default;

    virtual QString key() const = 0;
    // The embed's view, or nullptr when the value is no readable record of this kind.
    virtual BlockEmbedFrame* build(const ComposerEmbedContext& context) = 0;
    // Gives a built view the embed's new value, so that the card keeps its state; false when
    // the view has to be built again.
    virtual bool update(BlockEmbedFrame* view, const ComposerEmbedContext& context)
    {
        Q_UNUSED(view);
        Q_UNUSED(context);
        return false;
    }
};

// Where a tap on the zone above (before) or below an embed at the offset puts the caret.
using BoundaryTapCallback = std::function<void(qsizetype offset, bool before)>;

// The frame of the program's own block embeds: tap zones keyed by the kind word unless the
// editor is read-only, in which case plain space.
BlockEmbedFrame* makeProgramEmbedFrame(const ComposerEmbedContext& context, const QString& kindWord,
                                       QWidget* card, const BoundaryTapCallback& onBoundaryTap);

// An action of a card on its embed: called with the embed's offset at the moment, and not at
// all once the embed is gone.
std::function<void()> bindToEmbed(const ComposerEmbedContext& context,
                                  std::function<void(qsizetype offset)> action);
