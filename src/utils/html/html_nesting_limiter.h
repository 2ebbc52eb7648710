#pragma once

#include <QByteArray>

#include <string>
#include <string_view>
#include <vector>

// Bounds element nesting in UTF-8 HTML before it reaches gumbo, whose tree
// building is quadratic in the nesting depth. A light tokenizer estimates the
// open elements; a start tag that would go deeper than the limit gets its end
// tag inserted right after it, so the element stays but holds nothing.
// Content that never gets that deep is returned unchanged.
class HtmlNestingLimiter final {
public:
    static QByteArray apply(const QByteArray& html, int maxOpenElements);

private:
    HtmlNestingLimiter(const QByteArray& html, int maxOpenElements);

    void run();
    void startTag(qsizetype nameStart, qsizetype nameEnd);
    void endTag(qsizetype nameStart, qsizetype nameEnd);
    qsizetype skipTagRest(qsizetype pos, bool* selfClosing) const;
    qsizetype skipRawText(qsizetype pos, const std::string& name) const;
    qsizetype skipPast(qsizetype pos, const char* marker) const;
    std::string_view rest(qsizetype pos) const
    {
        return std::string_view(m_data + pos, std::size_t(m_size - pos));
    }
    QByteArray rewritten() const;

    struct Insertion {
        qsizetype offset;
        std::string tag;
    };

    const char* m_data;
    qsizetype m_size;
    int m_maxOpen;
    qsizetype m_pos = 0;
    int m_foreignDepth = 0;
    std::vector<std::string> m_open;
    std::vector<Insertion> m_insertions;
};
