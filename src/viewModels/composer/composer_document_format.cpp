/*
 * Turns the attribute maps of a Quill delta into Qt text formats and reads them back. The writing
 * side stores each map as JSON text in a custom property and derives the look from the same map;
 * the reading side parses the property alone, so fonts, colours and margins can change without
 * altering the delta. Null, non-object and empty maps store no property and come back as null. No
 * state is kept between calls, but a change to what one side stores must be matched on the other.
 */
#include "viewModels/composer/composer_document_format.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <array>

namespace composer_document_format {
namespace {

constexpr std::array<std::string_view, 6> kLineKeys{"header", "list",       "indent",
                                                    "align",  "blockquote", "code-block"};
constexpr int kMaxIndent = 8;
constexpr qreal kQuoteMargin = 16;
constexpr qreal kIndentWidth = 24;
const QColor kLinkColour(0x1e, 0x6f, 0xd9);
const QColor kCodeBackground(127, 127, 127, 36);

// Only the JSON boolean true counts; the string "true" or the number 1 does not. The type test
// comes first because get<bool>() throws on another type.
bool isTrue(const Json& value)
{
    return value.is_boolean() && value.get<bool>();
}

QString attributeText(const Json& attributes)
{
    return attributes.is_object() && !attributes.empty() ? json::dumpToString(attributes)
                                                         : QString();
}

// Text that doesn't parse, or parses to anything but a filled object, gives null just as a missing
// property does, so callers have one case for "no attributes".
Json parseAttributes(const QVariant& property)
{
    if (!property.isValid()) {
        return nullptr;
    }
    Json value = json::tryParse(property.toString().toUtf8());
    return value.is_object() && !value.empty() ? value : Json(nullptr);
}

std::optional<QColor> colourOf(const Json& value)
{
    if (!value.is_string()) {
        return std::nullopt;
    }
    const QColor colour = QColor::fromString(json::toQString(value.get<std::string>()));
    return colour.isValid() ? std::optional(colour) : std::nullopt;
}

void setMonospace(QTextCharFormat& format)
{
    format.setFontFixedPitch(true);
    format.setFontFamilies(QStringList{QStringLiteral("monospace")});
}

// Zero means no heading. Only integers count: 9 becomes 6, -1 becomes 0, and the string "2" gives
// 0.
int headerLevel(const Json& lineAttributes)
{
    const Json& header = json::member(lineAttributes, "header");
    return header.is_number_integer()
               ? int(std::clamp<std::int64_t>(header.get<std::int64_t>(), 0, 6))
               : 0;
}

} // namespace

bool isLineAttribute(std::string_view key)
{
    return std::find(kLineKeys.begin(), kLineKeys.end(), key) != kLineKeys.end();
}

// Later settings win, so the order matters: the line's look first, then the run's own attributes.
// A "bold" of false doesn't undo a heading's weight, since only true is acted on.
QTextCharFormat textFormat(const Json& inlineAttributes, const Json& lineAttributes)
{
    QTextCharFormat format;
    const QString text = attributeText(inlineAttributes);
    if (!text.isEmpty()) {
        format.setProperty(kInlineAttributes, text);
    }
    const int level = headerLevel(lineAttributes);
    if (level > 0) {
        format.setFontWeight(QFont::Bold);
        format.setProperty(QTextFormat::FontSizeAdjustment, level == 1 ? 2 : (level == 2 ? 1 : 0));
    }
    if (!json::member(lineAttributes, "code-block").is_null()) {
        setMonospace(format);
    }
    if (!inlineAttributes.is_object()) {
        return format;
    }
    if (isTrue(json::member(inlineAttributes, "bold"))) {
        format.setFontWeight(QFont::Bold);
    }
    if (isTrue(json::member(inlineAttributes, "italic"))) {
        format.setFontItalic(true);
    }
    if (isTrue(json::member(inlineAttributes, "underline"))) {
        format.setFontUnderline(true);
    }
    if (isTrue(json::member(inlineAttributes, "strike"))) {
        format.setFontStrikeOut(true);
    }
    if (isTrue(json::member(inlineAttributes, "code"))) {
        setMonospace(format);
        format.setBackground(kCodeBackground);
    }
    const Json& script = json::member(inlineAttributes, "script");
    if (script == "sub") {
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    } else if (script == "super") {
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    }
    const Json& link = json::member(inlineAttributes, "link");
    if (link.is_string()) {
        format.setAnchor(true);
        format.setAnchorHref(json::toQString(link.get<std::string>()));
        format.setFontUnderline(true);
        format.setForeground(kLinkColour);
    }
    // Comes after the link and code looks so that an explicit colour replaces theirs; a colour Qt
    // can't read leaves them in place.
    if (const auto colour = colourOf(json::member(inlineAttributes, "color"))) {
        format.setForeground(*colour);
    }
    if (const auto colour = colourOf(json::member(inlineAttributes, "background"))) {
        format.setBackground(*colour);
    }
    return format;
}

QTextCharFormat embedFormat(const QuillOp& embed, quint64 instanceId)
{
    QTextCharFormat format;
    format.setObjectType(kEmbedObjectType);
    format.setProperty(kEmbedKey, embed.embedKey());
    format.setProperty(kEmbedValue, json::dumpToString(embed.embedValue()));
    // For a map such as {"image": "a", "alt": "b"} the rest, {"alt": "b"}, is kept here. This
    // relies on the map holding its members in insertion order, so that the one erased is the
    // embed's own key.
    if (embed.insert().size() > 1) {
        Json extra = embed.insert();
        extra.erase(extra.begin());
        format.setProperty(kEmbedExtra, json::dumpToString(extra));
    }
    format.setProperty(kEmbedInstanceId, qulonglong(instanceId));
    const QString attributes = attributeText(embed.attributes());
    if (!attributes.isEmpty()) {
        format.setProperty(kInlineAttributes, attributes);
    }
    return format;
}

QTextBlockFormat blockFormat(const Json& lineAttributes)
{
    QTextBlockFormat format;
    const QString text = attributeText(lineAttributes);
    if (!text.isEmpty()) {
        format.setProperty(kLineAttributes, text);
    }
    if (!lineAttributes.is_object()) {
        return format;
    }
    const Json& align = json::member(lineAttributes, "align");
    if (align == "center") {
        format.setAlignment(Qt::AlignHCenter);
    } else if (align == "right") {
        // AlignAbsolute keeps right meaning right; without it Qt mirrors the alignment in
        // right-to-left text.
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    } else if (align == "justify") {
        format.setAlignment(Qt::AlignJustify);
    }
    const int level = headerLevel(lineAttributes);
    if (level > 0) {
        format.setHeadingLevel(level);
        format.setTopMargin(level <= 2 ? 8 : 4);
        format.setBottomMargin(4);
    }
    qreal leftMargin = 0;
    // List lines get their indent from listFormat, so adding it here would shift them twice. A
    // quote line with indent 2 gets 2 * 24 + 16 = 64; the same line in a list gets 16.
    if (listKind(lineAttributes).isEmpty()) {
        leftMargin += indentOf(lineAttributes) * kIndentWidth;
    }
    if (!json::member(lineAttributes, "blockquote").is_null()) {
        format.setProperty(kBlockquote, true);
        leftMargin += kQuoteMargin;
    }
    if (!json::member(lineAttributes, "code-block").is_null()) {
        format.setBackground(kCodeBackground);
        format.setNonBreakableLines(true);
    }
    if (leftMargin > 0) {
        format.setLeftMargin(leftMargin);
    }
    return format;
}

QTextListFormat listFormat(const Json& lineAttributes)
{
    static constexpr std::array<QTextListFormat::Style, 3> bullets{
        QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare};
    static constexpr std::array<QTextListFormat::Style, 3> numbers{QTextListFormat::ListDecimal,
                                                                   QTextListFormat::ListLowerAlpha,
                                                                   QTextListFormat::ListLowerRoman};
    // Markers repeat every three levels: indent 4 gives 4 % 3 = 1, a circle or lower-case letters,
    // at list indent 5. Every kind but "ordered" takes the bullets.
    const int indent = indentOf(lineAttributes);
    QTextListFormat format;
    const auto& styles = listKind(lineAttributes) == u"ordered" ? numbers : bullets;
    format.setStyle(styles[std::size_t(indent) % styles.size()]);
    format.setIndent(indent + 1);
    return format;
}

bool isEmbed(const QTextFormat& format)
{
    return format.objectType() == kEmbedObjectType;
}

Json inlineAttributes(const QTextFormat& format)
{
    return parseAttributes(format.property(kInlineAttributes));
}

Json lineAttributes(const QTextBlockFormat& format)
{
    return parseAttributes(format.property(kLineAttributes));
}

// Reverses embedFormat except for the instance id, which embedInstanceId reads. A value that
// doesn't parse becomes null, so the embed still keeps its key and attributes.
QuillOp embedOp(const QTextCharFormat& format)
{
    Json value = json::tryParse(format.property(kEmbedValue).toString().toUtf8());
    if (value.is_discarded()) {
        value = nullptr;
    }
    QuillOp op = QuillOp::embed(format.property(kEmbedKey).toString(), std::move(value),
                                inlineAttributes(format));
    const QVariant extra = format.property(kEmbedExtra);
    if (extra.isValid()) {
        const Json members = json::tryParse(extra.toString().toUtf8());
        if (members.is_object()) {
            Json insert = op.insert();
            // Added behind the first member, which restores the order the map had before
            // embedFormat split it.
            for (const auto& [key, member] : members.items()) {
                insert[key] = member;
            }
            op.setInsert(std::move(insert));
        }
    }
    return op;
}

quint64 embedInstanceId(const QTextFormat& format)
{
    return format.property(kEmbedInstanceId).toULongLong();
}

// A value that isn't a string is taken in its text form, and an empty one as "bullet", because an
// empty result is how callers recognise a line outside any list.
QString listKind(const Json& lineAttributes)
{
    const Json& list = json::member(lineAttributes, "list");
    if (list.is_null()) {
        return {};
    }
    const QString kind =
        list.is_string() ? json::toQString(list.get<std::string>()) : json::textForm(list);
    return kind.isEmpty() ? QStringLiteral("bullet") : kind;
}

int indentOf(const Json& lineAttributes)
{
    const Json& indent = json::member(lineAttributes, "indent");
    if (!indent.is_number()) {
        return 0;
    }
    // Clamped as a double, before the cast, so an outsized number can't overflow int. Fractions
    // are cut: 2.7 gives 2, 12 gives 8, -1 gives 0.
    return int(std::clamp(indent.get<double>(), 0.0, double(kMaxIndent)));
}

// Each UTF-16 unit is mapped one for one, so offsets into the input hold for the result; the pair
// \r\n thus becomes two \n.
QString documentText(QStringView text)
{
    QString result = text.toString();
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c == u'\r' || c == QChar::ParagraphSeparator) {
            result[i] = u'\n';
        } else if (c == kObjectCharacter || c == QChar(0xFDD0) || c == QChar(0xFDD1)) {
            // QTextDocument gives these characters a meaning of its own, so left in plain text
            // they could pass for an embed or a frame edge.
            result[i] = QChar::ReplacementCharacter;
        } else if (c.isHighSurrogate()) {
            if (i + 1 < result.size() && result.at(i + 1).isLowSurrogate()) {
                // Steps over the low half of a valid pair, which the next turn would otherwise
                // take for a lone surrogate and replace.
                ++i;
            } else {
                result[i] = QChar::ReplacementCharacter;
            }
        } else if (c.isLowSurrogate()) {
            result[i] = QChar::ReplacementCharacter;
        }
    }
    return result;
}

} // namespace composer_document_format
