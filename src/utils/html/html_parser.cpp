/*
 * Sends whole documents straight to Gumbo, while a fragment goes to the fast parser first and
 * reaches Gumbo only when that returns null.
 */
#include "utils/html/html_parser.h"

#include "utils/html/html_fast_parser.h"
#include "utils/html/html_gumbo_parser.h"

std::unique_ptr<HtmlNode> parseHtmlDocument(const QString& html)
{
    return HtmlGumboParser::parse(html, false);
}

std::unique_ptr<HtmlNode> parseHtmlFragment(const QString& html)
{
    if (auto root = HtmlFastParser::parseFragment(html)) {
        return root;
    }
    return HtmlGumboParser::parse(html, true);
}
