#pragma once

#include "models/composer/composer_normalized_rich_text_document.h"

#include <QString>

// Reads HTML into a normalized document node for node, without the normalizer's rules, so that
// tests of the writers can hold any node shape: elements keep their tag and attributes in
// order, a "dice" element becomes a dice node, a div with data-vizu-node "vote" a poll node.
ComposerNormalizedRichTextDocument composerNormalizedMarkup(const QString& html);
