#pragma once

#include "utils/html/html_node.h"

#include <QString>

#include <memory>

// The full HTML parser: gumbo builds the tree, which is then copied into our
// own nodes with the nesting cap applied.
class HtmlGumboParser final {
public:
    static std::unique_ptr<HtmlNode> parse(const QString& html, bool fragment);
};
