#pragma once

#include "services/composer/pre_send_delta_post_processor.h"

#include <functional>

// Rolls every dice of a document, inside notes too, replacing any results it already held.
class DiceRollDeltaPostProcessor final : public PreSendDeltaPostProcessor {
public:
    // Takes the number of faces and answers one roll.
    using FaceRoller = std::function<int(int faces)>;

    explicit DiceRollDeltaPostProcessor(FaceRoller faceRoller = defaultFaceRoller());

    // One uniform draw from 1..faces (faces below 1 count as 1) from the program's one dice
    // generator, seeded once at its first use.
    static FaceRoller defaultFaceRoller();

    QuillDelta process(const QuillDelta& delta,
                       const ComposerDeltaPostProcessContext& context) const override;

private:
    // Rolls every dice of ops and of the notes in them; answers whether it rolled any.
    bool walk(std::vector<QuillOp>& ops, int depth) const;

    FaceRoller m_faceRoller;
};
