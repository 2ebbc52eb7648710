#pragma once

#include "models/composer/composer_normalized_rich_text_document.h"
#include "models/composer/quill_delta.h"

#include <QString>

#include <optional>

struct PelorandUnsupportedPlaceholderEmbedData;

// Turns a composer document into its normalized post body, and normalizes any composer HTML.
// Stateless; the same document always gives byte-identical post HTML.
class HtmlExportService {
public:
    // What every embed renderer is given: how deep inside notes it stands, and the id of the
    // poll created for this post, if any.
    struct ExportContext {
        int detailsDepth = 0;
        std::optional<int> voteId;
        ExportContext enterDetails() const { return {detailsDepth + 1, voteId}; }
    };

    // The normalized body of a document. Throws embed_json::DecodeError when a known block embed
    // holds a value its record cannot read (an unsupported placeholder never fails).
    ComposerNormalizedRichTextDocument
    buildNormalizedRichTextDocument(const QuillDelta& delta,
                                    std::optional<int> voteId = std::nullopt) const;
    // Any composer HTML as a normalized body; never fails.
    ComposerNormalizedRichTextDocument normalizeRichTextHtml(const QString& html) const;

    // The raw HTML that the normalizer is given for a document.
    QString convertDeltaToRawHtml(const QuillDelta& delta, const ExportContext& context) const;
    // One block embed's raw HTML; an unknown key becomes an unsupported placeholder.
    QString renderCustomEmbed(const QString& key, const QString& value,
                              const ExportContext& context) const;

private:
    QString renderUnsupportedPlaceholder(const PelorandUnsupportedPlaceholderEmbedData& data) const;
    QString renderVote(const QString& value, const ExportContext& context) const;
    QString renderDetails(const QString& value, const ExportContext& context) const;
};
