#pragma once

#include "models/composer/composer_normalized_rich_text_document.h"

#include <QString>

// How a poll is written into forum web-editor HTML: a "[vote]id[/vote]" paragraph in a thread,
// an empty vote span in a reply.
enum class VoteContentExportMode { threadBbcode, replySpan };

// Writes a normalized post body in the dialect of the forum's own web editor: "slate-" classes,
// "data-type" attributes and fixed inline styles on blocks and marks, images and videos in
// centred boxes, polls by id only. Stateless; never fails; an empty document gives "".
class ContentExportService {
public:
    struct Options {
        // Written between two blocks of every block sequence, nested ones included.
        QString blockSeparator;
        // Consecutive paragraphs with equal attributes become one, their contents joined by
        // a line feed.
        bool mergeAdjacentParagraphs = false;
        VoteContentExportMode voteMode = VoteContentExportMode::threadBbcode;
    };

    // The defaults are the thread settings.
    QString exportDocument(const ComposerNormalizedRichTextDocument& document,
                           const Options& options) const;
    QString exportDocument(const ComposerNormalizedRichTextDocument& document) const;

    // The reply settings: blocks separated by "\n", adjacent paragraphs merged, polls as spans.
    static Options replyOptions();
};
