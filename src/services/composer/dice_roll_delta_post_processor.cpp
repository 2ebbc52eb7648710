/*
 * Copies the delta and rewrites its embeds in place: dice get fresh results and a sum, and notes
 * are decoded, walked by the same function and encoded again. The walk's answer travels up through
 * the nesting and decides which notes are re-encoded. The roller is passed in, so a caller can
 * supply predictable rolls.
 */
#include "services/composer/dice_roll_delta_post_processor.h"

#include "models/composer/embed_json.h"
#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_dice_embed_data.h"
#include "models/composer/quill_embed_keys.h"
#include "services/composer/composer_embed_walk.h"

#include <QRandomGenerator>

#include <algorithm>

DiceRollDeltaPostProcessor::DiceRollDeltaPostProcessor(FaceRoller faceRoller)
    : m_faceRoller(std::move(faceRoller))
{}

DiceRollDeltaPostProcessor::FaceRoller DiceRollDeltaPostProcessor::defaultFaceRoller()
{
    return [](int faces) {
        static QRandomGenerator generator = QRandomGenerator::securelySeeded();
        // bounded(n) draws from 0 to n-1, so 6 faces give 0..5 and, after adding 1, 1..6. The max
        // keeps the bound at 1 or more.
        return int(generator.bounded(std::max(faces, 1))) + 1;
    };
}

QuillDelta DiceRollDeltaPostProcessor::process(const QuillDelta& delta,
                                               const ComposerDeltaPostProcessContext&) const
{
    QuillDelta copy = delta;
    if (!copy.isEmpty()) {
        walk(copy.ops(), 0);
    }
    return copy;
}

bool DiceRollDeltaPostProcessor::walk(std::vector<QuillOp>& ops, int depth) const
{
    bool rolled = false;
    for (QuillOp& op : ops) {
        if (!op.isEmbed()) {
            continue;
        }
        composer_embed_walk::rewrite(
            op, quill_embed_keys::kDice, [this, &rolled](const QString& value) {
                const auto dice = PelorandDiceEmbedData::fromJsonString(value);
                // Set even for a count of 0, so a note holding such dice is encoded again too.
                rolled = true;
                QList<int> results;
                int sum = 0;
                for (int i = 0; i < dice.count(); ++i) {
                    const int roll = m_faceRoller(dice.faces());
                    results.append(roll);
                    sum += roll;
                }
                // Count, faces and version are carried over; two dice with rolls 3 and 5 give the
                // results 3, 5 and the sum 8.
                return PelorandDiceEmbedData(dice.count(), dice.faces(), results, sum,
                                             dice.version())
                    .toJsonString();
            });
        // The document itself is depth 0. At the maximum depth dice are still rolled, but notes
        // found there stay unopened, which bounds the recursion.
        if (depth < composer_embed_walk::kMaxDetailsDepth) {
            composer_embed_walk::rewrite(
                op, quill_embed_keys::kDetails, [this, depth, &rolled](const QString& value) {
                    auto details = PelorandDetailsEmbedData::fromJsonString(value);
                    // A note without dice keeps its value as it is.
                    if (!walk(details.bodyDeltaJson.ops(), depth + 1)) {
                        return value;
                    }
                    // Tells the enclosing walk that this note changed; without it an outer note
                    // would return its old text and lose the inner rolls.
                    rolled = true;
                    return details.toJsonString();
                });
        }
    }
    return rolled;
}
