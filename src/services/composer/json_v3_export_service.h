#pragma once

#include "models/composer/composer_normalized_rich_text_document.h"
#include "utils/json.h"

// Writes a normalized post body as the forum's JSON v3 document: a tree of typed nodes
// {"type": "doc", "content": [...]} whose keys keep a fixed order ("type" first), with keys
// that would be empty left out. Stateless; an empty document gives {"type":"doc","content":[]}.
class JsonV3ExportService {
public:
    Json exportDocumentMap(const ComposerNormalizedRichTextDocument& document) const;
};
