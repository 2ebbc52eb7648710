#pragma once

#include "utils/html/html_node.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// Parses the well-formed subset of body content that editors produce (tags
// closed in order, common elements, common entities) straight from UTF-16,
// giving the same tree as the full parser. Returns null as soon as the input
// needs anything more: error recovery, tables, forms, raw text, foreign
// content, unusual entities, deep nesting.
class HtmlFastParser final {
public:
    static std::unique_ptr<HtmlNode> parseFragment(QStringView html);

private:
    explicit HtmlFastParser(QStringView html);

    bool run();
    bool text();
    bool startTag();
    bool endTag();
    bool comment();
    bool attributes(HtmlNode& element, bool* selfClosing);
    bool attributeValue(QString& value);
    void flushText();
    HtmlNode* current() const;

    QStringView m_in;
    qsizetype m_pos = 0;
    std::unique_ptr<HtmlNode> m_root;
    std::vector<HtmlNode*> m_open;
    int m_openParagraphs = 0;
    int m_openLinks = 0;
    QString m_text;
};
