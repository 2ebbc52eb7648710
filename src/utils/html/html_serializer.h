#pragma once

#include <QString>

class HtmlNode;

// HTML serialisation of a node and its subtree (outer form).
QString serializeHtml(const HtmlNode& node);
// HTML serialisation of the children of a node (inner form).
QString serializeHtmlChildren(const HtmlNode& node);
