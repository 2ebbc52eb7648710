/*
 * Sorts HTML elements into the roles the build acts on and reads sizes, alignments, addresses and
 * font scales from their attributes. None of these functions touches the session, so they can be
 * called in any order. The attribute readers that return an optional leave it empty for missing or
 * unusable values, so the caller picks the fallback, as the table code does with a span of 1.
 */
#include "models/post/post_block_build_session.h"

#include "models/post/post_image_urls.h"
#include "utils/html/html_node.h"

#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace postBlockBuild {

const QHash<QString, Role>& roleTable()
{
    // Built once, on the first call, and shared afterwards. The keys are lower case and the lookup
    // is exact, so tag names must come in lower case.
    static const QHash<QString, Role> table = [] {
        QHash<QString, Role> roles;
        for (const char* tag :
             {"p",        "div",     "section", "article",    "header", "footer", "main", "nav",
              "aside",    "address", "figure",  "figcaption", "center", "dl",     "dt",   "form",
              "fieldset", "legend",  "hgroup",  "dialog",     "menu",   "search"}) {
            roles.insert(QString::fromLatin1(tag), Role::block);
        }
        for (const char* tag : {"h1", "h2", "h3", "h4", "h5", "h6"}) {
            roles.insert(QString::fromLatin1(tag), Role::heading);
        }
        // "source" has the skip role as an element of its own, yet embedAddress still reads its
        // address through the video or audio around it.
        for (const char* tag :
             {"script",   "style",    "template", "head",     "title",  "meta",
              "link",     "noscript", "svg",      "source",   "track",  "param",
              "area",     "map",      "input",    "select",   "canvas", "noembed",
              "noframes", "base",     "frameset", "frame",    "applet", "datalist",
              "textarea", "option",   "optgroup", "colgroup", "col"}) {
            roles.insert(QString::fromLatin1(tag), Role::skip);
        }
        for (const char* tag : {"iframe", "video", "audio", "embed", "object"}) {
            roles.insert(QString::fromLatin1(tag), Role::embed);
        }
        roles.insert(QStringLiteral("ul"), Role::list);
        roles.insert(QStringLiteral("ol"), Role::list);
        roles.insert(QStringLiteral("li"), Role::listItem);
        roles.insert(QStringLiteral("dd"), Role::definition);
        roles.insert(QStringLiteral("blockquote"), Role::quote);
        roles.insert(QStringLiteral("pre"), Role::pre);
        roles.insert(QStringLiteral("listing"), Role::pre);
        roles.insert(QStringLiteral("xmp"), Role::pre);
        roles.insert(QStringLiteral("plaintext"), Role::pre);
        roles.insert(QStringLiteral("hr"), Role::hr);
        roles.insert(QStringLiteral("br"), Role::br);
        roles.insert(QStringLiteral("wbr"), Role::skip);
        roles.insert(QStringLiteral("img"), Role::image);
        roles.insert(QStringLiteral("table"), Role::table);
        roles.insert(QStringLiteral("thead"), Role::tableSection);
        roles.insert(QStringLiteral("tbody"), Role::tableSection);
        roles.insert(QStringLiteral("tfoot"), Role::tableSection);
        roles.insert(QStringLiteral("tr"), Role::tableRow);
        roles.insert(QStringLiteral("td"), Role::tableCell);
        roles.insert(QStringLiteral("th"), Role::tableCell);
        roles.insert(QStringLiteral("caption"), Role::caption);
        roles.insert(QStringLiteral("details"), Role::details);
        roles.insert(QStringLiteral("summary"), Role::summary);
        return roles;
    }();
    return table;
}

// A tag missing from the table, such as span or an unknown one, counts as inline.
Role roleOf(const HtmlNode& element)
{
    return roleTable().value(element.tagName(), Role::inlineElement);
}

// Tables, their sections, rows and cells, as well as rules, images and embeds, give false although
// browsers set many of them as blocks; a caller that means those must test for them itself.
bool isBlockRole(Role role)
{
    switch (role) {
    case Role::block:
    case Role::heading:
    case Role::list:
    case Role::listItem:
    case Role::definition:
    case Role::quote:
    case Role::pre:
    case Role::caption:
    case Role::summary:
    case Role::details:
        return true;
    default:
        return false;
    }
}

// Narrower than QChar::isSpace: a no-break space or a full-width ideographic space is not matched,
// so it is kept as text.
bool isCollapsibleSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Takes the digits and dots at the start and ignores what follows, so "120px" gives 120. A sign,
// as in "-5", stops it at once, and "1.2.3" is taken whole and fails to convert. Zero gives no
// value either, so a result is positive and finite.
std::optional<double> leadingNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && (trimmed[end].isDigit() || trimmed[end] == u'.')) {
        ++end;
    }
    if (end == 0) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = QStringView(trimmed).left(end).toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<QSizeF> declaredSize(const HtmlNode& img)
{
    const auto width = leadingNumber(img.attribute(u"width"));
    const auto height = leadingNumber(img.attribute(u"height"));
    // One side alone is not enough, as no size can be formed from it.
    if (!width || !height) {
        return std::nullopt;
    }
    return plausibleImageSize(*width, *height);
}

// The whole text must be a number: "3px" gives no value. Numbers out of range are clamped instead:
// for 1 to 40, "0" gives 1 and "50" gives 40. Clamping happens in 64 bits, before the cast, so a
// large number cannot wrap around. min must not exceed max.
std::optional<int> parseInteger(const QString& text, int min, int max)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return int(std::clamp<qlonglong>(value, min, max));
}

std::optional<Qt::Alignment> alignAttribute(const HtmlNode& element)
{
    const QString align = element.attribute(u"align").trimmed();
    if (align.compare(u"center", Qt::CaseInsensitive) == 0 ||
        align.compare(u"middle", Qt::CaseInsensitive) == 0) {
        return Qt::AlignHCenter;
    }
    if (align.compare(u"right", Qt::CaseInsensitive) == 0) {
        return Qt::AlignRight;
    }
    if (align.compare(u"left", Qt::CaseInsensitive) == 0) {
        return Qt::AlignLeft;
    }
    if (align.compare(u"justify", Qt::CaseInsensitive) == 0) {
        return Qt::AlignJustify;
    }
    // No value, not left, so that the caller can tell a missing alignment from one that was asked
    // for.
    return std::nullopt;
}

// Gives the trimmed address, or an empty string if the element has none. An object keeps it in
// "data", the others in "src".
QString embedAddress(const HtmlNode& element)
{
    const QString tag = element.tagName();
    if (tag == u"object") {
        return element.attribute(u"data").trimmed();
    }
    QString src = element.attribute(u"src").trimmed();
    // A video or audio may name its files in source children instead; the first one with an
    // address that is not blank is taken.
    if (src.isEmpty() && (tag == u"video" || tag == u"audio")) {
        for (const auto& child : element.children()) {
            if (child->isElement(u"source")) {
                src = child->attribute(u"src").trimmed();
                if (!src.isEmpty()) {
                    break;
                }
            }
        }
    }
    return src;
}

PostLinkCardContent::Origin embedOrigin(const QString& tag)
{
    if (tag == u"video") {
        return PostLinkCardContent::Origin::video;
    }
    if (tag == u"audio") {
        return PostLinkCardContent::Origin::audio;
    }
    if (tag == u"iframe") {
        return PostLinkCardContent::Origin::iframe;
    }
    // Covers embed and object, and any other tag passed in.
    return PostLinkCardContent::Origin::embed;
}

QString embedTitle(PostLinkCardContent::Origin origin)
{
    switch (origin) {
    case PostLinkCardContent::Origin::video:
        return QStringLiteral("视频");
    case PostLinkCardContent::Origin::audio:
        return QStringLiteral("音频");
    default:
        return QStringLiteral("外部内容");
    }
}

double headingScale(int level)
{
    static constexpr double scales[] = {1.6, 1.4, 1.25, 1.12, 1.0, 0.9};
    // Levels out of range take the nearest scale: 0 gives 1.6 and 9 gives 0.9.
    return scales[std::clamp(level, 1, 6) - 1];
}

// Maps the sizes 1 to 7 of a font tag to factors, with 3 as the normal size. Text that is not an
// integer gives no value.
std::optional<double> fontTagScale(const QString& size)
{
    static constexpr double scales[] = {0.63, 0.82, 1.0, 1.13, 1.5, 2.0, 3.0};
    const QString trimmed = size.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    int value = trimmed.toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    // A sign makes the size relative to 3: "+2" becomes 5 and gives 1.5, "-1" becomes 2 and gives
    // 0.82. The text is tested because the number no longer shows a plus. The clamp then catches
    // sums such as -6 from "-9".
    if (trimmed.startsWith(u'+') || trimmed.startsWith(u'-')) {
        value += 3;
    }
    return scales[std::clamp(value, 1, 7) - 1];
}

// A block without the property gives an empty list, the same as one outside any quote.
QList<double> quoteRulesOf(const QTextBlock& block)
{
    return block.blockFormat().property(postText::quoteRules).value<QList<double>>();
}

} // namespace postBlockBuild
