#pragma once

#include "models/composer/composer_normalized_rich_text_document.h"

#include <QStringView>

// The last step of a post body's export: forms that the normalizer keeps but that an edit reads
// back as something else are written as they read back, so that saving an edited post without a
// change writes what the last save wrote. Composer documents rarely hold them; kept HTML of
// blocks the composer could not read (a card link without an address) and list items deeper
// than the item before them do.
namespace post_html_read_back {

// What a note inside a note is written as: post HTML holds notes one level deep.
inline constexpr QStringView kNestedDetailsMarkerText = u"[不支持嵌套折叠说明]";

// The document with
// - neighbouring lists of one kind written as one list, without a "start" (a document's lines
//   know no boundary between two lists, nor where a numbering starts), and lists without items
//   left out;
// - a list item outside any list written as the blocks it holds;
// - a note inside a note written as the nested-note marker.
ComposerNormalizedRichTextDocument settle(const ComposerNormalizedRichTextDocument& document);

} // namespace post_html_read_back
