/*
 * Writes the nodes of a post body as HTML. Each node appends to a string handed down by the
 * caller, and an element passes the same string on to its children, so a tree is written in one
 * pass. Text and attribute values go through the escaping helpers. Tag and attribute names are
 * written as they stand, so whoever builds an element must supply valid ones.
 */
#include "models/composer/composer_normalized_rich_text_node.h"

#include "models/composer/embed_json.h"
#include "utils/html/html_escape.h"
#include "utils/text_rules.h"

#include <array>

QString ComposerNormalizedRichTextNode::toHtml() const
{
    QString out;
    appendHtml(out);
    return out;
}

ComposerNormalizedRichTextElementNode::ComposerNormalizedRichTextElementNode(
    QString tagName, Attributes attributes, ComposerNormalizedNodeList children)
    : m_tagName(std::move(tagName))
    , m_attributes(std::move(attributes))
    , m_children(std::move(children))
{}

// Names are compared case-sensitively and the first match wins, although appendHtml writes
// repeated names too. An attribute with an empty value is present, unlike one that returns none.
std::optional<QString> ComposerNormalizedRichTextElementNode::attribute(QStringView name) const
{
    for (const auto& [key, value] : m_attributes) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

// The comparison is case-sensitive: "br" is void, but "BR" is not and would get a closing tag.
bool ComposerNormalizedRichTextElementNode::isVoidElement() const
{
    static constexpr std::array<QStringView, 14> kVoid{
        u"area",  u"base", u"br",   u"col",   u"embed",  u"hr",    u"img",
        u"input", u"link", u"meta", u"param", u"source", u"track", u"wbr"};
    for (const QStringView name : kVoid) {
        if (m_tagName == name) {
            return true;
        }
    }
    return false;
}

void ComposerNormalizedRichTextElementNode::appendHtml(QString& out) const
{
    out += QLatin1Char('<') + m_tagName;
    for (const auto& [name, value] : m_attributes) {
        out += QLatin1Char(' ') + name + QLatin1StringView("=\"");
        htmlEscape::appendAttribute(out, value);
        out += QLatin1Char('"');
    }
    out += QLatin1Char('>');
    // Children given to a void element stay in the node but are not written.
    if (isVoidElement()) {
        return;
    }
    for (const auto& child : m_children) {
        child->appendHtml(out);
    }
    out += QLatin1StringView("</") + m_tagName + QLatin1Char('>');
}

ComposerNormalizedRichTextTextNode::ComposerNormalizedRichTextTextNode(QString text)
    : m_text(std::move(text))
{}

void ComposerNormalizedRichTextTextNode::appendHtml(QString& out) const
{
    htmlEscape::appendText(out, m_text);
}

ComposerNormalizedDiceNode::ComposerNormalizedDiceNode(PelorandDiceEmbedData dice)
    : m_dice(std::move(dice))
{}

void ComposerNormalizedDiceNode::appendHtml(QString& out) const
{
    // Appended without escaping because it is already markup; escaping would show the tag as
    // characters.
    out += m_dice.toProtocolString();
}

// The title is kept exactly as given, unlike the type and the choices. Keeping empty choices
// preserves the position of the ones after them.
ComposerNormalizedVoteNode::ComposerNormalizedVoteNode(int voteId, QString title, int limit,
                                                       const QString& type,
                                                       const QStringList& choices)
    : m_voteId(voteId)
    , m_title(std::move(title))
    , m_limit(limit)
    , m_type(text::trimmed(type))
{
    if (m_type.isEmpty()) {
        m_type = QStringLiteral("radio");
    }
    for (const QString& choice : choices) {
        m_choices.append(text::trimmed(choice));
    }
}

QString ComposerNormalizedVoteNode::dataVizuDataJson() const
{
    Json object = Json::object();
    // Starts as an array so that a poll without choices writes an empty list; a default Json would
    // write null.
    Json list = Json::array();
    for (const QString& choice : m_choices) {
        list.push_back(json::toStd(choice));
    }
    object["choices"] = std::move(list);
    object["limit"] = m_limit;
    object["title"] = json::toStd(m_title);
    object["type"] = json::toStd(m_type);
    return embed_json::encode(object);
}

void ComposerNormalizedVoteNode::appendHtml(QString& out) const
{
    out += QLatin1StringView("<div data-vizu-node=\"vote\" data-vote-id=\"");
    htmlEscape::appendAttribute(out, QString::number(m_voteId));
    out += QLatin1StringView("\" data-vizu-data=\"");
    // The JSON contains double quotes that would end the attribute early, so it is built first and
    // escaped as a whole. A reader has to undo this in reverse: unescape the attribute, then
    // parse.
    htmlEscape::appendAttribute(out, dataVizuDataJson());
    out += QLatin1StringView("\"></div>");
}
