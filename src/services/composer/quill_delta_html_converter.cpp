/*
 * Turns a document's lines into one HTML string. convert walks the lines, renders the text runs of
 * each into a content string through renderInline, and then wraps that content in the element the
 * line attributes ask for. List lines go through ListWriter, which appends to the same output
 * string and keeps its lists open between lines, so closeAll has to run before anything that is
 * not a list item is written. Attribute values arrive as loose JSON, and truthy, textOf and
 * integerOf reduce them to plain values, with a missing or odd value counting as unset.
 */
#include "services/composer/quill_delta_html_converter.h"

#include "utils/html/html_escape.h"
#include "utils/text_rules.h"

#include <QRegularExpression>

#include <vector>

namespace {

// A non-empty string counts as set whatever it says, so the text "false" is true here. Null,
// arrays and objects are false.
bool truthy(const Json& value)
{
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_string()) {
        return !value.get_ref<const std::string&>().empty();
    }
    if (value.is_number()) {
        return value.get<double>() != 0;
    }
    return false;
}

QString textOf(const Json& value)
{
    return value.is_string() ? json::toQString(value.get_ref<const std::string&>()) : QString();
}

// Numbers and strings treat the range 0 to 100 differently: the number 150 gives 0, while the
// string "150" is clamped to 100. Fractions in numbers are cut, so 2.9 gives 2, and a string that
// is no integer gives 0.
int integerOf(const Json& value)
{
    if (value.is_number()) {
        const double number = value.get<double>();
        return number >= 0 && number <= 100 ? int(number) : 0;
    }
    if (value.is_string()) {
        return std::clamp(textOf(value).toInt(), 0, 100);
    }
    return 0;
}

QString renderInline(const QuillOp& run)
{
    const Json& attributes = run.attributes();
    const auto has = [&attributes](const char* name) {
        return truthy(json::member(attributes, name));
    };
    // Escaping has to come before the first wrap, or the tags added below would be escaped too.
    // Each wrap encloses what is there so far, so the order of the checks sets the nesting, with
    // the last one outermost.
    QString html = htmlEscape::attribute(run.text());
    const auto wrap = [&html](QLatin1StringView tag, const QString& attributes = QString()) {
        html = QLatin1Char('<') + tag + attributes + QLatin1Char('>') + html +
               QLatin1StringView("</") + tag + QLatin1Char('>');
    };
    const QString script = textOf(json::member(attributes, "script"));
    if (script == u"sub") {
        wrap(QLatin1StringView("sub"));
    } else if (script == u"super") {
        wrap(QLatin1StringView("sup"));
    }
    if (has("code")) {
        wrap(QLatin1StringView("code"));
    }
    if (has("strike")) {
        wrap(QLatin1StringView("s"));
    }
    if (has("underline")) {
        wrap(QLatin1StringView("u"));
    }
    if (has("italic")) {
        wrap(QLatin1StringView("em"));
    }
    if (has("bold")) {
        wrap(QLatin1StringView("strong"));
    }
    QStringList styles;
    const QString color = text::trimmed(textOf(json::member(attributes, "color")));
    // The value goes into a style declaration, so it must pass the colour pattern first. A refused
    // colour is dropped alone and leaves the other one in place.
    if (QuillDeltaHtmlConverter::isAcceptedColor(color)) {
        styles.append(QStringLiteral("color: ") + color);
    }
    const QString background = text::trimmed(textOf(json::member(attributes, "background")));
    if (QuillDeltaHtmlConverter::isAcceptedColor(background)) {
        styles.append(QStringLiteral("background-color: ") + background);
    }
    if (!styles.isEmpty()) {
        wrap(QLatin1StringView("span"),
             QStringLiteral(" style=\"") +
                 htmlEscape::attribute(styles.join(QStringLiteral("; "))) + QLatin1Char('"'));
    }
    const QString link = text::trimmed(textOf(json::member(attributes, "link")));
    if (!link.isEmpty()) {
        QString target = text::trimmed(textOf(json::member(attributes, "target")));
        if (target.isEmpty()) {
            target = QStringLiteral("_blank");
        }
        wrap(QLatin1StringView("a"), QStringLiteral(" href=\"") + htmlEscape::attribute(link) +
                                         QStringLiteral("\" target=\"") +
                                         htmlEscape::attribute(target) + QLatin1Char('"'));
    }
    return html;
}

QString lineStyle(const Json& attributes, bool inList)
{
    QStringList declarations;
    const QString align = textOf(json::member(attributes, "align"));
    if (align == u"left" || align == u"center" || align == u"right" || align == u"justify") {
        declarations.append(QStringLiteral("text-align: ") + align);
    }
    if (!inList) {
        if (textOf(json::member(attributes, "direction")) == u"rtl") {
            declarations.append(QStringLiteral("direction: rtl"));
        }
        // Each indent step is 3em, so indent 2 gives padding-left: 6em. List lines skip this
        // because their indent is shown by nesting.
        if (const int indent = integerOf(json::member(attributes, "indent")); indent > 0) {
            declarations.append(QStringLiteral("padding-left: ") + QString::number(indent * 3) +
                                QStringLiteral("em"));
        }
    }
    return declarations.isEmpty() ? QString()
                                  : QStringLiteral(" style=\"") +
                                        declarations.join(QStringLiteral("; ")) + QLatin1Char('"');
}

// The open lists, outermost first; each holds an open li.
class ListWriter {
public:
    explicit ListWriter(QString& out)
        : m_out(out)
    {}

    // Closes deeper lists, and a list of the other tag at the same indent, before it writes the
    // item. Indents in m_open therefore rise strictly from outer to inner. For ul items at indents
    // 0, 1, 0 the second opens a ul inside the first li, and the third closes that ul and then the
    // first li.
    void item(const QString& tag, int indent, const QString& style, const QString& content)
    {
        while (!m_open.empty() && (m_open.back().indent > indent ||
                                   (m_open.back().indent == indent && m_open.back().tag != tag))) {
            closeOne();
        }
        if (!m_open.empty() && m_open.back().indent == indent) {
            m_out += QLatin1StringView("</li>");
        } else {
            // The new list starts inside the li still open in its parent. One list is opened
            // however far the indent jumps, so a first item at indent 2 gets one ul, not three.
            m_out += QLatin1Char('<') + tag + QLatin1Char('>');
            m_open.push_back({tag, indent});
        }
        m_out += QLatin1StringView("<li") + style + QLatin1Char('>') + content;
    }

    void closeAll()
    {
        while (!m_open.empty()) {
            closeOne();
        }
    }

private:
    struct Open {
        QString tag;
        int indent;
    };

    void closeOne()
    {
        m_out += QLatin1StringView("</li></") + m_open.back().tag + QLatin1Char('>');
        m_open.pop_back();
    }

    // Refers to the caller's string, which must outlive the writer; convert declares it first.
    QString& m_out;
    std::vector<Open> m_open;
};

} // namespace

bool QuillDeltaHtmlConverter::isAcceptedColor(const QString& value)
{
    static const QRegularExpression kColor(QStringLiteral(
        "^(#([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})|rgba?\\(\\s*[0-9.%]+\\s*(,\\s*[0-9.%]+"
        "\\s*){2,3}\\)|[a-zA-Z]{1,32})$"));
    return !value.isEmpty() && value.size() <= 64 && kColor.match(value).hasMatch();
}

QString QuillDeltaHtmlConverter::convert(const QuillDelta& delta,
                                         const EmbedRenderer& renderEmbed) const
{
    QString out;
    ListWriter lists(out);
    for (const QuillDelta::Line& line : delta.lines()) {
        QString content;
        for (const QuillOp& run : line.runs) {
            if (run.isText()) {
                content += renderInline(run);
                continue;
            }
            if (!truthy(run.attribute(kRenderAsBlock))) {
                continue;
            }
            // The embed is a block between lines, so open lists end here and text already
            // collected from this line goes out first, as a p without the line's own style.
            lists.closeAll();
            if (!content.isEmpty()) {
                out += QLatin1StringView("<p>") + content + QLatin1StringView("</p>");
                content.clear();
            }
            out += renderEmbed(run);
        }
        // This also holds for a line with nothing after its last block embed, which then gets an
        // element with a br after the embed.
        if (content.isEmpty()) {
            content = QStringLiteral("<br>");
        }
        const Json& attributes = line.attributes;
        const QString list = textOf(json::member(attributes, "list"));
        if (!list.isEmpty()) {
            lists.item(list == u"ordered" ? QStringLiteral("ol") : QStringLiteral("ul"),
                       integerOf(json::member(attributes, "indent")), lineStyle(attributes, true),
                       content);
            continue;
        }
        lists.closeAll();
        QString tag = QStringLiteral("p");
        // The first match wins, so a line with both header and blockquote becomes a heading. A
        // header outside 1 to 6 falls through to the other checks.
        if (const int header = integerOf(json::member(attributes, "header"));
            header >= 1 && header <= 6) {
            tag = QLatin1Char('h') + QString::number(header);
        } else if (truthy(json::member(attributes, "blockquote"))) {
            tag = QStringLiteral("blockquote");
        } else if (truthy(json::member(attributes, "code-block"))) {
            tag = QStringLiteral("pre");
        }
        out += QLatin1Char('<') + tag + lineStyle(attributes, false) + QLatin1Char('>') + content +
               QLatin1StringView("</") + tag + QLatin1Char('>');
    }
    // A document that ends in a list still has its last li and its lists open here.
    lists.closeAll();
    return out;
}
