/*
 * Answers two questions about a composer document: whether it holds content, and where a caret
 * beside a block embed should go. The caret functions work on offsets into the plain text, where
 * an embed takes one position, so plainText must come from the same document as the delta.
 */
#include "models/composer/quill_draft_utils.h"

#include "models/composer/quill_embed_keys.h"
#include "utils/text_rules.h"

#include <algorithm>

namespace {

bool meaningfullyEmpty(const QuillDelta& delta, bool countVotes)
{
    for (const QuillOp& op : delta.ops()) {
        if (op.isText()) {
            QString text = op.text();
            text.remove(QLatin1Char('\n'));
            if (!text::trimmed(text).isEmpty()) {
                return false;
            }
        } else if (op.isEmbed() && !op.insert().empty()) {
            // With countVotes off, an embed map that contains the vote key is passed over; any
            // other non-empty embed ends the search.
            if (countVotes ||
                !op.insert().contains(json::toStd(QString(quill_embed_keys::kVotePlaceholder)))) {
                return false;
            }
        }
    }
    return true;
}

bool isLineBreakAt(const QString& text, qsizetype index)
{
    return index >= 0 && index < text.size() && text.at(index) == QLatin1Char('\n');
}

// Looks at every key of the map, not just the first one that embedKey() gives.
bool holdsBlockEmbed(const QuillOp& op)
{
    for (auto it = op.insert().begin(); it != op.insert().end(); ++it) {
        if (quill_embed_keys::isBlockEmbedKey(json::toQString(it.key()))) {
            return true;
        }
    }
    return false;
}

} // namespace

bool isQuillDeltaMeaningfullyEmpty(const QuillDelta& delta)
{
    return meaningfullyEmpty(delta, true);
}

bool isQuillDeltaMeaningfullyEmptyExcludingVoteEmbeds(const QuillDelta& delta)
{
    return meaningfullyEmpty(delta, false);
}

ComposerCollapsedSelection collapsedSelectionBeforeBlockEmbed(qsizetype offset,
                                                              const QString& plainText)
{
    // With a break at 4 and the embed at 5, the caret goes to 4, in front of the break. Upstream
    // affinity marks it as the end of the line above.
    if (offset > 0 && isLineBreakAt(plainText, offset - 1)) {
        return {offset - 1, ComposerTextAffinity::upstream};
    }
    return {std::clamp<qsizetype>(offset, 0, plainText.size())};
}

ComposerCollapsedSelection collapsedSelectionAfterBlockEmbed(qsizetype offset,
                                                             const QString& plainText)
{
    // An embed at 5 with a break at 6 sends the caret to 7, past both.
    if (offset + 1 < plainText.size() && isLineBreakAt(plainText, offset + 1)) {
        return {offset + 2};
    }
    return {std::clamp<qsizetype>(offset + 1, 0, plainText.size())};
}

std::optional<ComposerCollapsedSelection>
normalizedCollapsedSelectionForBlockEmbeds(const QuillDelta& delta, const QString& plainText,
                                           const ComposerSelection& selection)
{
    const qsizetype e = selection.extent;
    // A range selection or a caret outside the text is left alone.
    if (selection.base != e || e < 0 || e > plainText.size()) {
        return std::nullopt;
    }
    const auto a = selection.affinity;
    // Offset of the current operation, advanced by the same lengths that plainText() uses.
    qsizetype i = 0;
    for (const QuillOp& op : delta.ops()) {
        if (op.isText()) {
            i += op.length();
            continue;
        }
        if (holdsBlockEmbed(op)) {
            const bool lineBefore = i >= 1 && isLineBreakAt(plainText, i - 1);
            const bool lineAfter = i + 1 < plainText.size() && isLineBreakAt(plainText, i + 1);
            // In "ab\n", embed, "\ncd" the embed is at 3. Caret 3, or 2 with downstream affinity,
            // goes to 2 upstream; caret 4, or 5 with upstream affinity, goes to 5 downstream. The
            // affinity tests leave carets already in those target states alone, so a corrected
            // caret is not moved again here.
            if ((e == i && lineBefore) ||
                (e == i - 1 && lineBefore && a != ComposerTextAffinity::upstream)) {
                return collapsedSelectionBeforeBlockEmbed(i, plainText);
            }
            if ((e == i + 1 && lineAfter) ||
                (e == i + 2 && lineAfter && a != ComposerTextAffinity::downstream)) {
                return collapsedSelectionAfterBlockEmbed(i, plainText);
            }
        }
        i += 1;
    }
    return std::nullopt;
}
