#pragma once

#include "utils/html/html_node.h"

#include <QString>

#include <memory>

// Nodes are never nested deeper than this below the returned root; deeper
// content is flattened into the deepest allowed element, keeping all text.
// Only a raw-text element (script, style, textarea, title, ...) at the cap
// keeps its text inside, one level deeper.
inline constexpr int kHtmlMaxDepth = 256;

// Parses a complete document: the root holds an optional doctype and <html>
// with <head> and <body>.
std::unique_ptr<HtmlNode> parseHtmlDocument(const QString& html);

// Parses HTML as the content of a <body>: the children of the returned
// container (a document node) are the top-level nodes of the fragment.
std::unique_ptr<HtmlNode> parseHtmlFragment(const QString& html);
