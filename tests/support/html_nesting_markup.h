#pragma once

#include "utils/html/html_node.h"

#include <QString>

#include <algorithm>

// Deeply nested markup for the HTML readers' tests, and the depth of what they read from it.
namespace htmlNesting {

// Far past the readers' cap.
inline constexpr int kNesting = 100000;

inline int depthOf(const HtmlNode& root)
{
    int deepest = 0;
    root.forEachDescendant([&](const HtmlNode& node) {
        int depth = 0;
        for (const HtmlNode* n = &node; n != &root; n = n->parent()) {
            ++depth;
        }
        deepest = std::max(deepest, depth);
        return true;
    });
    return deepest;
}

inline QString nested(const QString& open, const QString& close, const QString& inner,
                      int levels = kNesting)
{
    return open.repeated(levels) + inner + close.repeated(levels);
}

} // namespace htmlNesting
