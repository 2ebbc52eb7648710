#include "models/post/post_block_builder.h"

#include "models/post/post_inline_style.h"
#include "models/post/post_list_markers.h"
#include "models/post/post_text_colors.h"
#include "models/post/post_text_format.h"
#include "utils/html/html_node.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QPoint>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How the builder treats an element.
enum class Role : unsigned char {
    inlineElement,
    block,
    heading,
    list,
    listItem,
    definition, // dd: an indented block
    quote,
    pre,
    hr,
    br,
    image,
    embed,
    table,
    tableSection,
    tableRow,
    tableCell,
    caption,
    details,
    summary,
    skip,
};

const QHash<QString, Role>& roleTable()
{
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

Role roleOf(const HtmlNode& element)
{
    return roleTable().value(element.tagName(), Role::inlineElement);
}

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

bool isCollapsibleSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The leading number of an attribute such as width="640" or width="640px".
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
    if (!width || !height) {
        return std::nullopt;
    }
    return QSizeF(*width, *height);
}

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
    return std::nullopt;
}

QString embedAddress(const HtmlNode& element)
{
    const QString tag = element.tagName();
    if (tag == u"object") {
        return element.attribute(u"data").trimmed();
    }
    QString src = element.attribute(u"src").trimmed();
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
    return scales[std::clamp(level, 1, 6) - 1];
}

// <font size="1".."7">, relative sizes included.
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
    if (trimmed.startsWith(u'+') || trimmed.startsWith(u'-')) {
        value += 3;
    }
    return scales[std::clamp(value, 1, 7) - 1];
}

// Lengths in units of the base font size.
namespace em {
constexpr double paragraphGap = 0.3;
constexpr double headingGapAbove = 0.8;
constexpr double headingGapBelow = 0.3;
constexpr double sectionGap = 0.5; // quotes, tables, rules, figures
constexpr double preGap = 0.9;     // room for the code background's padding
constexpr double blockGap = 0.6;   // around blocks of their own (images, cards, ...)
constexpr double listGap = 0.3;
constexpr double listItemGap = 0.1;
constexpr double listIndent = 1.8;
constexpr double definitionIndent = 2.0;
constexpr double quoteIndent = 1.1;
constexpr double codePadding = 0.8;
constexpr double tableCellPadding = 0.4;
constexpr double cellLineHeight = 1.4; // a multiple of the font size, not em
constexpr double hrHeight = 0.8;
constexpr double inlineImage = 1.5;       // emoji without a declared size
constexpr double tableImageMaxWidth = 16; // images inside table cells
} // namespace em

constexpr double kQuoteRuleOffset = 1;

QList<double> quoteRulesOf(const QTextBlock& block)
{
    return block.blockFormat().property(postText::quoteRules).value<QList<double>>();
}

struct Container {
    Role role = Role::block;
    double indent = 0;
    bool quote = false;
    bool cellBase = false; // indentation starts again inside a table cell
    std::optional<Qt::Alignment> alignment;
    int headingLevel = 0;
    // Lists.
    bool ordered = false;
    QChar numberType = u'1';
    int counter = 0;
    int level = 0;
    // List items.
    QString marker;
    bool markerPending = false;
};

struct Run {
    std::unique_ptr<QTextDocument> document;
    QTextCursor cursor;
    QList<PostInlineImage> images;
    double gapBefore = 0;
    bool blockOpen = false;
    // The cursor's block is empty and unused: the next block takes it instead of a new one.
    bool reuseBlock = true;
    bool lastWasSpace = true;
    bool trailingSpace = false; // the last character is a collapsed space
    bool pendingBreak = false;  // a line break waits for content after it
    bool hasContent = false;
    bool endsAfterTable = false;
};

struct Sink {
    std::vector<PostBlock> blocks;
    Run run;
    std::size_t containerBase = 0;
    double pendingGap = 0;
    bool atStart = true;
};

struct TableState {
    QTextTable* table = nullptr; // null: rows show as lines of text
    QHash<const HtmlNode*, QPoint> cells;
    QList<const HtmlNode*> captions;
    bool cursorAfterTable = false;
};

struct DetailsState {
    const HtmlNode* element = nullptr;
    PostBlockPlacement placement;
    std::vector<PostBlock> summary;
    bool summaryTaken = false;
};

enum FrameFlag : unsigned {
    pushedFormat = 1u << 0,
    pushedContainer = 1u << 1,
    blockLevel = 1u << 2,
    detailsFrame = 1u << 3,
    summaryFrame = 1u << 4,
    tableFrame = 1u << 5,
    gridCellFrame = 1u << 6,
    flatRowFrame = 1u << 7,
};

struct Frame {
    const HtmlNode* node = nullptr;
    std::size_t next = 0;
    unsigned flags = 0;
    double gapBelow = 0;
};

class BuildSession {
public:
    BuildSession(const PostTextStyle& style, const PostElementHook& hook,
                 const PostBlockBuilderLimits& limits)
        : m_style(style)
        , m_hook(hook)
        , m_limits(limits)
        , m_base(std::max(1.0, style.fontPixelSize))
    {
        m_formats.emplace_back();
        m_pixelSizes.push_back(m_base);
        m_sinks.emplace_back();
    }

    PostBlockBuildResult run(const HtmlNode& root)
    {
        walk(root);
        while (m_sinks.size() > 1) {
            // Only reached when the walk stopped early; every frame closes its own sinks.
            m_sinks.pop_back();
        }
        flushRun(m_sinks.back());
        if (m_truncated) {
            appendTruncationNotice();
        }
        return PostBlockBuildResult{std::move(m_sinks.back().blocks), m_truncated};
    }

private:
    // ---- The walk ----

    void walk(const HtmlNode& root)
    {
        std::vector<Frame> stack;
        stack.push_back(Frame{&root});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (m_stopped || frame.next >= std::size_t(frame.node->childCount())) {
                const Frame done = frame;
                stack.pop_back();
                if (done.node != &root) {
                    leave(done);
                }
                continue;
            }
            const HtmlNode* child = frame.node->childAt(qsizetype(frame.next++));
            if (child->isText()) {
                appendText(child->data());
                continue;
            }
            if (!child->isElement()) {
                continue;
            }
            Frame next{child};
            if (enter(next)) {
                stack.push_back(next);
            } else if (next.flags != 0) {
                leave(next);
            }
        }
    }

    // Starts an element; false when its children are not visited.
    bool enter(Frame& frame)
    {
        const HtmlNode& element = *frame.node;
        if (m_hook) {
            PostElementClaim claim = m_hook(element);
            if (claim.kind == PostElementClaim::Kind::block) {
                placeClaimedBlock(std::move(claim.block));
                return false;
            }
            if (claim.kind == PostElementClaim::Kind::text) {
                appendText(claim.text);
                return false;
            }
        }
        Role role = roleOf(element);
        switch (role) {
        case Role::skip:
            return false;
        case Role::br:
            lineBreak();
            return false;
        case Role::hr:
            horizontalRule();
            return false;
        case Role::image:
            image(element);
            return false;
        case Role::embed:
            embed(element);
            return false;
        case Role::details:
            if (canPlaceBlocks() && m_details.size() < std::size_t(m_limits.maxDetailsDepth)) {
                enterDetails(frame);
                return true;
            }
            role = Role::block;
            break;
        case Role::summary:
            if (!m_details.empty() && m_details.back().element == element.parent() &&
                !m_details.back().summaryTaken) {
                enterSummary(frame);
                return true;
            }
            role = Role::block;
            break;
        case Role::table:
            enterTable(frame);
            return true;
        case Role::tableSection:
            return true;
        case Role::tableRow:
            enterRow(frame);
            return true;
        case Role::tableCell:
            enterCell(frame);
            return true;
        case Role::caption:
            if (!m_tables.empty() && m_tables.back().captions.contains(&element)) {
                return false;
            }
            role = Role::block;
            break;
        default:
            break;
        }
        if (isBlockRole(role)) {
            enterBlock(frame, role);
        }
        pushFormat(frame, role);
        return true;
    }

    void leave(const Frame& frame)
    {
        if (frame.flags & pushedFormat) {
            m_formats.pop_back();
            m_pixelSizes.pop_back();
        }
        if (frame.flags & gridCellFrame) {
            closeBlock();
            --m_gridCellDepth;
        }
        if (frame.flags & flatRowFrame) {
            closeBlock();
        }
        if (frame.flags & blockLevel) {
            closeBlock();
            sink().pendingGap = std::max(sink().pendingGap, frame.gapBelow);
        }
        if (frame.flags & pushedContainer) {
            m_containers.pop_back();
        }
        if (frame.flags & tableFrame) {
            leaveTable();
        }
        if (frame.flags & summaryFrame) {
            leaveSummary();
        }
        if (frame.flags & detailsFrame) {
            leaveDetails();
        }
    }

    // ---- Formats ----

    const QTextCharFormat& format() const { return m_formats.back(); }

    bool inPre() const
    {
        for (auto it = m_containers.rbegin(); it != m_containers.rend(); ++it) {
            if (it->role == Role::pre) {
                return true;
            }
            if (it->cellBase) {
                return false;
            }
        }
        return false;
    }

    void setPixelSize(QTextCharFormat& format, double& pixels, double wanted)
    {
        pixels = std::clamp(wanted, 0.6 * m_base, 2.4 * m_base);
        format.setProperty(QTextFormat::FontPixelSize, int(std::lround(pixels)));
    }

    void setMonospace(QTextCharFormat& format)
    {
        if (!m_style.monospaceFamilies.isEmpty()) {
            format.setFontFamilies(m_style.monospaceFamilies);
        }
        format.setFontFixedPitch(true);
        format.setFontStyleHint(QFont::Monospace);
    }

    void setForeground(QTextCharFormat& format, postText::ColorRole role)
    {
        format.clearProperty(postText::authorForeground);
        format.setProperty(postText::foregroundRole, int(role));
    }

    void setAuthorForeground(QTextCharFormat& format, const QColor& color)
    {
        format.clearProperty(postText::foregroundRole);
        format.setProperty(postText::authorForeground, color);
    }

    void setAuthorBackground(QTextCharFormat& format, const QColor& color)
    {
        format.clearProperty(postText::backgroundRole);
        format.setProperty(postText::authorBackground, color);
    }

    void pushFormat(Frame& frame, Role role)
    {
        const HtmlNode& element = *frame.node;
        const QString& tag = element.tagName();
        QTextCharFormat format = this->format();
        double pixels = m_pixelSizes.back();
        bool changed = false;

        if (tag == u"b" || tag == u"strong" || tag == u"th" ||
            (role == Role::summary && (frame.flags & summaryFrame))) {
            format.setFontWeight(QFont::Bold);
            changed = true;
        } else if (tag == u"i" || tag == u"em" || tag == u"cite" || tag == u"var" ||
                   tag == u"dfn") {
            format.setFontItalic(true);
            changed = true;
        } else if (tag == u"u" || tag == u"ins") {
            format.setFontUnderline(true);
            changed = true;
        } else if (tag == u"s" || tag == u"strike" || tag == u"del") {
            format.setFontStrikeOut(true);
            changed = true;
        } else if (tag == u"code" || tag == u"kbd" || tag == u"samp" || tag == u"tt") {
            setMonospace(format);
            setPixelSize(format, pixels, pixels * 0.9);
            if (!inPre()) {
                format.clearProperty(postText::authorBackground);
                format.setProperty(postText::backgroundRole, int(postText::ColorRole::code));
            }
            changed = true;
        } else if (tag == u"a") {
            const QString href = element.attribute(u"href").trimmed();
            if (!href.isEmpty()) {
                format.setAnchor(true);
                format.setAnchorHref(href);
                setForeground(format, postText::ColorRole::link);
                changed = true;
            }
        } else if (tag == u"sub") {
            format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
            changed = true;
        } else if (tag == u"sup") {
            format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            changed = true;
        } else if (tag == u"small") {
            setPixelSize(format, pixels, pixels * 0.85);
            changed = true;
        } else if (tag == u"big") {
            setPixelSize(format, pixels, pixels * 1.15);
            changed = true;
        } else if (tag == u"mark") {
            setAuthorBackground(format, QColor(0xff, 0xec, 0x8c));
            changed = true;
        } else if (tag == u"font") {
            if (const auto color = parseCssColor(element.attribute(u"color"));
                color && color->alpha() > 0) {
                setAuthorForeground(format, *color);
                changed = true;
            }
            if (const auto scale = fontTagScale(element.attribute(u"size"))) {
                setPixelSize(format, pixels, m_base * *scale);
                changed = true;
            }
        } else if (role == Role::heading) {
            format.setFontWeight(QFont::Bold);
            setPixelSize(format, pixels, m_base * headingScale(tag.mid(1).toInt()));
            changed = true;
        } else if (role == Role::pre) {
            setMonospace(format);
            setPixelSize(format, pixels, pixels * 0.9);
            changed = true;
        } else if (role == Role::quote) {
            setForeground(format, postText::ColorRole::muted);
            changed = true;
        }

        if (element.hasAttribute(u"style")) {
            const PostInlineStyle style = parsePostInlineStyle(element.attribute(u"style"));
            if (style.color) {
                setAuthorForeground(format, *style.color);
                changed = true;
            }
            if (style.background) {
                setAuthorBackground(format, *style.background);
                changed = true;
            }
            if (style.bold) {
                format.setFontWeight(*style.bold ? QFont::Bold : QFont::Normal);
                changed = true;
            }
            if (style.italic) {
                format.setFontItalic(*style.italic);
                changed = true;
            }
            if (style.underline) {
                format.setFontUnderline(*style.underline);
                changed = true;
            }
            if (style.strikeOut) {
                format.setFontStrikeOut(*style.strikeOut);
                changed = true;
            }
            if (style.fontPixelSize) {
                setPixelSize(format, pixels, *style.fontPixelSize);
                changed = true;
            } else if (style.fontScale) {
                setPixelSize(format, pixels, pixels * *style.fontScale);
                changed = true;
            }
        }
        if (changed) {
            postText::applyColors(format, m_style.colors);
            m_formats.push_back(format);
            m_pixelSizes.push_back(pixels);
            frame.flags |= pushedFormat;
        }
    }

    // ---- Containers and block formats ----

    Sink& sink() { return m_sinks.back(); }
    Run& run() { return m_sinks.back().run; }

    std::size_t containerBase() const
    {
        const std::size_t base = m_sinks.back().containerBase;
        for (std::size_t i = m_containers.size(); i > base; --i) {
            if (m_containers[i - 1].cellBase) {
                return i - 1;
            }
        }
        return base;
    }

    struct Indentation {
        bool inCell = false;
        double indent = 0;
        QList<double> rules;
        std::optional<Qt::Alignment> alignment;
        bool pre = false;
        int headingLevel = 0;
        Container* pendingItem = nullptr;
    };

    Indentation indentation()
    {
        Indentation result;
        int levels = 0;
        for (std::size_t i = containerBase(); i < m_containers.size(); ++i) {
            Container& c = m_containers[i];
            result.inCell = result.inCell || c.cellBase;
            if (c.indent > 0 && levels < m_limits.maxIndentLevels) {
                if (c.quote) {
                    result.rules.append(result.indent + kQuoteRuleOffset);
                }
                result.indent += c.indent;
                ++levels;
            }
            if (c.alignment) {
                result.alignment = c.alignment;
            }
            if (c.role == Role::pre) {
                result.pre = true;
            }
            if (c.role == Role::heading) {
                result.headingLevel = c.headingLevel;
            }
            if (c.role == Role::listItem && c.markerPending) {
                result.pendingItem = &c;
            }
        }
        return result;
    }

    // The marker of the list item that the next block starts; later items are not pending.
    QString takeMarker(Indentation& indentation)
    {
        if (!indentation.pendingItem) {
            return {};
        }
        const QString marker = indentation.pendingItem->marker;
        for (std::size_t i = containerBase(); i < m_containers.size(); ++i) {
            m_containers[i].markerPending = false;
        }
        return marker;
    }

    // The line spacing of the text font at a size.
    double naturalLineHeight(double pixels)
    {
        const int key = int(std::lround(pixels));
        auto it = m_lineHeights.constFind(key);
        if (it == m_lineHeights.constEnd()) {
            QFont font(m_style.fontFamily);
            font.setPixelSize(std::max(1, key));
            it = m_lineHeights.insert(key, std::max(1.0, QFontMetricsF(font).lineSpacing()));
        }
        return *it;
    }

    QTextBlockFormat blockFormat()
    {
        Indentation indent = indentation();
        QTextBlockFormat format;
        // Line height as CSS has it, a multiple of the font size, whatever the font's own line
        // spacing is; table cells are set tighter.
        const double lineHeight =
            indent.inCell ? std::min(m_style.lineHeight, em::cellLineHeight) : m_style.lineHeight;
        const double pixels = m_pixelSizes.back();
        const double factor = std::max(1.0, lineHeight * pixels / naturalLineHeight(pixels));
        format.setLineHeight(std::round(factor * 100), QTextBlockFormat::ProportionalHeight);
        if (indent.pre) {
            const double padding = em::codePadding * m_base;
            format.setProperty(postText::codeBlock, true);
            format.setLeftMargin(indent.indent + padding);
            format.setRightMargin(padding);
        } else {
            format.setLeftMargin(indent.indent);
        }
        if (!indent.rules.isEmpty()) {
            format.setProperty(postText::quoteRules, QVariant::fromValue(indent.rules));
        }
        if (indent.alignment) {
            format.setAlignment(*indent.alignment);
        }
        if (indent.headingLevel > 0) {
            format.setHeadingLevel(indent.headingLevel);
        }
        const QString marker = takeMarker(indent);
        if (!marker.isEmpty()) {
            format.setProperty(postText::listMarker, marker);
        }
        return format;
    }

    PostBlockPlacement placementHere()
    {
        Indentation indent = indentation();
        PostBlockPlacement placement;
        placement.leftIndent = indent.indent;
        placement.quoteRules = indent.rules;
        placement.quoteRulesAtBottom = indent.rules;
        placement.listMarker = takeMarker(indent);
        const Sink& s = m_sinks.back();
        placement.gapBefore = s.atStart ? 0 : std::max(s.pendingGap, em::blockGap * m_base);
        return placement;
    }

    void enterBlock(Frame& frame, Role role)
    {
        const HtmlNode& element = *frame.node;
        closeBlock();
        Container container;
        container.role = role;
        double gapAbove = 0;
        double gapBelow = 0;
        const bool inList = std::any_of(m_containers.begin(), m_containers.end(),
                                        [](const Container& c) { return c.role == Role::list; });
        switch (role) {
        case Role::heading:
            container.headingLevel = element.tagName().mid(1).toInt();
            gapAbove = em::headingGapAbove;
            gapBelow = em::headingGapBelow;
            break;
        case Role::list:
            container.ordered = element.tagName() == u"ol";
            container.level =
                1 + int(std::count_if(m_containers.begin(), m_containers.end(),
                                      [](const Container& c) { return c.role == Role::list; }));
            container.numberType =
                postListMarkers::numberType(element.attribute(u"type"), container.ordered);
            container.counter =
                parseInteger(element.attribute(u"start"), -1'000'000, 1'000'000).value_or(1) - 1;
            container.indent = em::listIndent * m_base;
            gapAbove = gapBelow = inList ? 0 : em::listGap;
            break;
        case Role::listItem:
            container.marker = listItemMarker(element);
            container.markerPending = !container.marker.isEmpty();
            gapAbove = gapBelow = em::listItemGap;
            break;
        case Role::definition:
            container.indent = em::definitionIndent * m_base;
            break;
        case Role::quote:
            container.quote = true;
            container.indent = em::quoteIndent * m_base;
            gapAbove = gapBelow = em::sectionGap;
            break;
        case Role::pre:
            gapAbove = gapBelow = em::preGap;
            break;
        default: {
            const QString& tag = element.tagName();
            if (tag == u"p" || tag == u"dl") {
                gapAbove = gapBelow = em::paragraphGap;
            } else if (tag == u"figure" || tag == u"fieldset") {
                gapAbove = gapBelow = em::sectionGap;
            }
            if (tag == u"center") {
                container.alignment = Qt::AlignHCenter;
            }
            break;
        }
        }
        if (const auto align = alignAttribute(element)) {
            container.alignment = align;
        }
        if (element.hasAttribute(u"style")) {
            if (const auto align = parsePostInlineStyle(element.attribute(u"style")).alignment) {
                container.alignment = align;
            }
        }
        sink().pendingGap = std::max(sink().pendingGap, gapAbove * m_base);
        m_containers.push_back(container);
        frame.flags |= pushedContainer | blockLevel;
        frame.gapBelow = gapBelow * m_base;
    }

    QString listItemMarker(const HtmlNode& item)
    {
        Container* list = nullptr;
        for (std::size_t i = m_containers.size(); i > containerBase(); --i) {
            if (m_containers[i - 1].role == Role::list) {
                list = &m_containers[i - 1];
                break;
            }
        }
        if (!list) {
            return postListMarkers::bullet(1, QChar());
        }
        if (const auto value = parseInteger(item.attribute(u"value"), -1'000'000, 1'000'000)) {
            list->counter = *value;
        } else if (list->counter < 1'000'000) {
            ++list->counter;
        }
        const QString type = item.attribute(u"type");
        const QChar numberType =
            type.isEmpty() ? list->numberType : postListMarkers::numberType(type, list->ordered);
        return list->ordered ? postListMarkers::number(list->counter, numberType)
                             : postListMarkers::bullet(list->level, numberType);
    }

    // ---- Text runs ----

    void startRun(Sink& s)
    {
        Run& r = s.run;
        r.document = std::make_unique<QTextDocument>();
        QTextDocument& document = *r.document;
        document.setUndoRedoEnabled(false);
        document.setDocumentMargin(0);
        QFont font(m_style.fontFamily);
        font.setPixelSize(int(std::lround(m_base)));
        document.setDefaultFont(font);
        QTextOption option = document.defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document.setDefaultTextOption(option);
        document.setIndentWidth(em::listIndent * m_base);
        r.cursor = QTextCursor(&document);
        r.reuseBlock = true;
        r.gapBefore = s.atStart ? 0 : s.pendingGap;
        s.pendingGap = 0;
        s.atStart = false;
        ++m_blockCount;
    }

    bool spendBlock()
    {
        if (m_blockCount >= m_limits.maxBlocks) {
            stop();
            return false;
        }
        return true;
    }

    bool spendCharacters(qsizetype count)
    {
        if (m_characters + count > m_limits.maxCharacters) {
            stop();
            return false;
        }
        m_characters += count;
        return true;
    }

    void stop()
    {
        m_stopped = true;
        m_truncated = true;
    }

    // Makes sure a block takes inline content; false when the limits forbid.
    bool ensureBlock()
    {
        if (m_stopped) {
            return false;
        }
        Sink& s = sink();
        if (!s.run.document) {
            if (!spendBlock()) {
                return false;
            }
            startRun(s);
        }
        Run& r = s.run;
        if (r.blockOpen) {
            return true;
        }
        if (!spendCharacters(1)) {
            return false;
        }
        QTextBlockFormat format = blockFormat();
        if (!r.reuseBlock) {
            format.setTopMargin(s.pendingGap);
        } else if (r.endsAfterTable) {
            format.setTopMargin(s.pendingGap);
        }
        s.pendingGap = 0;
        if (r.reuseBlock) {
            r.cursor.setBlockFormat(format);
            r.cursor.setBlockCharFormat(this->format());
            r.reuseBlock = false;
        } else {
            r.cursor.insertBlock(format, this->format());
        }
        r.endsAfterTable = false;
        r.blockOpen = true;
        r.lastWasSpace = true;
        r.trailingSpace = false;
        r.pendingBreak = false;
        return true;
    }

    void closeBlock()
    {
        Run& r = run();
        if (!r.blockOpen) {
            return;
        }
        if (r.trailingSpace) {
            r.cursor.deletePreviousChar();
        }
        r.blockOpen = false;
        r.trailingSpace = false;
        r.pendingBreak = false;
    }

    // Inserts text that is already collapsed (or preformatted).
    void insertInline(QString text, bool endsWithCollapsedSpace)
    {
        if (text.isEmpty() || !ensureBlock()) {
            return;
        }
        if (m_characters + text.size() > m_limits.maxCharacters) {
            text.truncate(std::max<qsizetype>(0, m_limits.maxCharacters - m_characters));
            endsWithCollapsedSpace = false;
            stop();
        }
        m_characters += text.size();
        Run& r = run();
        if (r.pendingBreak) {
            r.cursor.insertText(QString(QChar::LineSeparator), format());
            r.pendingBreak = false;
        }
        r.cursor.insertText(text, format());
        r.hasContent = true;
        r.trailingSpace = endsWithCollapsedSpace;
        r.lastWasSpace = endsWithCollapsedSpace;
    }

    void appendText(const QString& text)
    {
        if (m_stopped || text.isEmpty()) {
            return;
        }
        if (inPre()) {
            appendPreformatted(text);
            return;
        }
        const Run& r = run();
        bool lastSpace = !r.blockOpen || r.pendingBreak || r.lastWasSpace;
        QString collapsed;
        collapsed.reserve(text.size());
        for (const QChar c : text) {
            if (isCollapsibleSpace(c)) {
                if (!lastSpace) {
                    collapsed += u' ';
                    lastSpace = true;
                }
            } else {
                collapsed += c;
                lastSpace = false;
            }
        }
        insertInline(std::move(collapsed), lastSpace);
    }

    void appendPreformatted(const QString& text)
    {
        qsizetype start = 0;
        while (start <= text.size() && !m_stopped) {
            qsizetype end = text.indexOf(u'\n', start);
            const bool last = end < 0;
            if (last) {
                end = text.size();
            }
            QString line = text.mid(start, end - start);
            if (line.endsWith(u'\r')) {
                line.chop(1);
            }
            line.replace(u'\r', u'\n');
            line.replace(u'\n', QChar::LineSeparator);
            insertInline(std::move(line), false);
            if (last) {
                break;
            }
            lineBreak();
            start = end + 1;
        }
    }

    void lineBreak()
    {
        if (!ensureBlock() || !spendCharacters(1)) {
            return;
        }
        Run& r = run();
        if (r.trailingSpace) {
            r.cursor.deletePreviousChar();
            r.trailingSpace = false;
        }
        if (r.pendingBreak) {
            r.cursor.insertText(QString(QChar::LineSeparator), format());
        }
        r.pendingBreak = true;
        r.lastWasSpace = true;
        r.hasContent = true;
    }

    void horizontalRule()
    {
        closeBlock();
        sink().pendingGap = std::max(sink().pendingGap, em::sectionGap * m_base);
        if (!ensureBlock()) {
            return;
        }
        Run& r = run();
        QTextBlockFormat format = r.cursor.blockFormat();
        format.setProperty(postText::horizontalRule, true);
        format.setLineHeight(em::hrHeight * m_base, QTextBlockFormat::FixedHeight);
        r.cursor.setBlockFormat(format);
        r.hasContent = true;
        closeBlock();
        sink().pendingGap = std::max(sink().pendingGap, em::sectionGap * m_base);
    }

    void flushRun(Sink& s)
    {
        Run& r = s.run;
        if (!r.document) {
            return;
        }
        if (r.blockOpen && r.trailingSpace) {
            r.cursor.deletePreviousChar();
        }
        if (r.hasContent) {
            if (r.endsAfterTable) {
                // The block a document keeps after a table: nothing shows in it.
                QTextBlockFormat format = r.cursor.blockFormat();
                format.setLineHeight(1, QTextBlockFormat::FixedHeight);
                format.setTopMargin(0);
                r.cursor.setBlockFormat(format);
            }
            PostBlockPlacement placement;
            placement.gapBefore = r.gapBefore;
            placement.quoteRules = quoteRulesOf(r.document->firstBlock());
            placement.quoteRulesAtBottom = quoteRulesOf(r.document->lastBlock());
            PostBlock block{PostTextContent{std::move(r.document), std::move(r.images)},
                            std::move(placement)};
            s.blocks.push_back(std::move(block));
        }
        r = Run{};
    }

    // ---- Blocks of their own ----

    bool canPlaceBlocks() const { return m_gridCellDepth == 0; }

    void placeBlock(PostBlockContent content)
    {
        if (m_stopped) {
            return;
        }
        closeBlock();
        PostBlockPlacement placement = placementHere();
        flushRun(sink());
        if (!spendBlock()) {
            return;
        }
        ++m_blockCount;
        Sink& s = sink();
        s.blocks.push_back(PostBlock{std::move(content), std::move(placement)});
        s.atStart = false;
        s.pendingGap = em::blockGap * m_base;
    }

    void placeClaimedBlock(PostBlockContent content)
    {
        if (canPlaceBlocks()) {
            placeBlock(std::move(content));
            return;
        }
        // Inside a table cell: the same content as text.
        if (const auto* card = std::get_if<PostLinkCardContent>(&content)) {
            appendLink(card->data.normalizedTitle(), card->data.normalizedHref());
        } else if (const auto* dice = std::get_if<PostDiceContent>(&content)) {
            QStringList results;
            for (const int value : dice->data.results().value_or(QList<int>())) {
                results.append(QString::number(value));
            }
            QString text = u'[' + dice->data.notation();
            if (!results.isEmpty()) {
                text += u' ' + results.join(QStringLiteral(" + "));
            }
            if (dice->data.sum()) {
                text += QStringLiteral(" = ") + QString::number(*dice->data.sum());
            }
            appendText(text + u']');
        } else if (std::holds_alternative<PostPollContent>(content)) {
            appendText(QStringLiteral("[投票]"));
        }
    }

    void appendLink(const QString& text, const QString& href)
    {
        QTextCharFormat link = format();
        link.setAnchor(true);
        link.setAnchorHref(href);
        setForeground(link, postText::ColorRole::link);
        postText::applyColors(link, m_style.colors);
        m_formats.push_back(link);
        m_pixelSizes.push_back(m_pixelSizes.back());
        appendText(text);
        m_formats.pop_back();
        m_pixelSizes.pop_back();
    }

    void image(const HtmlNode& img)
    {
        const QString source = img.attribute(u"src");
        if (source.trimmed().isEmpty()) {
            return;
        }
        const QString indexText = img.attribute(u"data-pelorand-gallery-index");
        std::optional<int> galleryIndex;
        if (!indexText.isEmpty()) {
            galleryIndex = parseInteger(indexText, 0, std::numeric_limits<int>::max());
        }
        if (PostBlockBuilder::isInlineSizedImage(img) || !canPlaceBlocks()) {
            inlineImage(img, source, galleryIndex);
            return;
        }
        PostImageContent content;
        content.source = source;
        content.alt = img.attribute(u"alt");
        content.title = img.attribute(u"title");
        content.declaredSize = declaredSize(img);
        content.galleryIndex = galleryIndex;
        content.heroTag = img.attribute(u"data-pelorand-hero-tag");
        placeBlock(std::move(content));
    }

    void inlineImage(const HtmlNode& img, const QString& source, std::optional<int> galleryIndex)
    {
        if (!ensureBlock() || !spendCharacters(1)) {
            return;
        }
        Run& r = run();
        if (r.pendingBreak) {
            r.cursor.insertText(QString(QChar::LineSeparator), format());
            r.pendingBreak = false;
        }
        const bool emojiSized = PostBlockBuilder::isInlineSizedImage(img);
        QSizeF size = declaredSize(img).value_or(QSizeF());
        if (size.isEmpty()) {
            const double side = em::inlineImage * m_base;
            size = QSizeF(side, side);
        } else if (!emojiSized) {
            const double maxWidth = em::tableImageMaxWidth * m_base;
            if (size.width() > maxWidth) {
                size = QSizeF(maxWidth, size.height() * maxWidth / size.width());
            }
        }
        QTextImageFormat format;
        format.merge(this->format());
        format.setObjectType(postText::inlineImageObject);
        format.setName(source);
        format.setWidth(size.width());
        format.setHeight(size.height());
        format.setVerticalAlignment(emojiSized ? QTextCharFormat::AlignMiddle
                                               : QTextCharFormat::AlignBottom);
        const QString alt = img.attribute(u"alt");
        if (!alt.isEmpty()) {
            format.setProperty(postText::imageAlt, alt);
        }
        if (galleryIndex) {
            format.setProperty(postText::galleryIndex, *galleryIndex);
        }
        r.cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
        r.images.append(PostInlineImage{source, source, alt, galleryIndex});
        r.hasContent = true;
        r.lastWasSpace = false;
        r.trailingSpace = false;
    }

    void embed(const HtmlNode& element)
    {
        const QString address = embedAddress(element);
        if (address.isEmpty()) {
            return;
        }
        PostLinkCardContent card;
        card.origin = embedOrigin(element.tagName());
        card.data.title = embedTitle(card.origin);
        card.data.href = address;
        card.data.target = QStringLiteral("_blank");
        placeClaimedBlock(std::move(card));
    }

    // ---- Details ----

    void enterDetails(Frame& frame)
    {
        closeBlock();
        DetailsState state;
        state.element = frame.node;
        state.placement = placementHere();
        flushRun(sink());
        m_details.push_back(std::move(state));
        Sink body;
        body.containerBase = m_containers.size();
        m_sinks.push_back(std::move(body));
        frame.flags |= detailsFrame;
    }

    void enterSummary(Frame& frame)
    {
        m_details.back().summaryTaken = true;
        Sink summary;
        summary.containerBase = m_containers.size();
        m_sinks.push_back(std::move(summary));
        frame.flags |= summaryFrame;
        pushFormat(frame, Role::summary);
    }

    void leaveSummary()
    {
        flushRun(sink());
        m_details.back().summary = std::move(sink().blocks);
        m_sinks.pop_back();
    }

    void leaveDetails()
    {
        flushRun(sink());
        std::vector<PostBlock> body = std::move(sink().blocks);
        m_sinks.pop_back();
        DetailsState state = std::move(m_details.back());
        m_details.pop_back();
        if (state.summary.empty() && body.empty()) {
            return;
        }
        if (m_blockCount >= m_limits.maxBlocks) {
            m_truncated = true;
        }
        ++m_blockCount;
        PostDetailsContent details;
        details.summary = std::move(state.summary);
        details.body = std::move(body);
        details.initiallyOpen = state.element->hasAttribute(u"open");
        Sink& s = sink();
        s.blocks.push_back(PostBlock{std::move(details), std::move(state.placement)});
        s.atStart = false;
        s.pendingGap = em::blockGap * m_base;
    }

    // ---- Tables ----

    void enterTable(Frame& frame)
    {
        closeBlock();
        frame.flags |= tableFrame;
        sink().pendingGap = std::max(sink().pendingGap, em::sectionGap * m_base);
        TableState state;
        QList<const HtmlNode*> rows;
        for (const auto& child : frame.node->children()) {
            if (child->isElement(u"tr")) {
                rows.append(child.get());
            } else if (roleOf(*child) == Role::tableSection && child->isElement()) {
                for (const auto& row : child->children()) {
                    if (row->isElement(u"tr")) {
                        rows.append(row.get());
                    }
                }
            } else if (child->isElement(u"caption")) {
                state.captions.append(child.get());
            }
        }
        const bool grid = !inPre() && m_tables.size() < std::size_t(m_limits.maxTableDepth) &&
                          !rows.isEmpty() && !m_stopped;
        if (grid) {
            layOutGrid(state, rows);
        }
        if (!state.cells.isEmpty()) {
            for (const HtmlNode* caption : std::as_const(state.captions)) {
                appendCaption(*caption);
            }
            insertGrid(state);
        } else {
            state.captions.clear();
        }
        m_tables.push_back(std::move(state));
    }

    // Places the cells on a grid, spans included, within the limits; cells of rows beyond
    // the limits stay off the grid and show as lines of text after the table.
    void layOutGrid(TableState& state, const QList<const HtmlNode*>& rows)
    {
        const int maxColumns = std::max(1, m_limits.maxTableColumns);
        std::vector<std::vector<bool>> taken;
        int cellCount = 0;
        int columns = 0;
        int rowCount = 0;
        for (const HtmlNode* row : rows) {
            QList<const HtmlNode*> cells;
            for (const auto& child : row->children()) {
                if (child->isElement(u"td") || child->isElement(u"th")) {
                    cells.append(child.get());
                }
            }
            if (cellCount + cells.size() > m_limits.maxTableCells) {
                break;
            }
            const int r = rowCount++;
            if (taken.size() <= std::size_t(r)) {
                taken.resize(std::size_t(r) + 1, std::vector<bool>(std::size_t(maxColumns)));
            }
            int c = 0;
            for (const HtmlNode* cell : std::as_const(cells)) {
                while (c < maxColumns && taken[std::size_t(r)][std::size_t(c)]) {
                    ++c;
                }
                if (c >= maxColumns) {
                    break;
                }
                const int colspan =
                    std::min(parseInteger(cell->attribute(u"colspan"), 1, maxColumns).value_or(1),
                             maxColumns - c);
                const int rowspan =
                    std::min(parseInteger(cell->attribute(u"rowspan"), 1, 1000).value_or(1),
                             int(rows.size()) - r);
                if (taken.size() < std::size_t(r + rowspan)) {
                    taken.resize(std::size_t(r + rowspan),
                                 std::vector<bool>(std::size_t(maxColumns)));
                }
                for (int dr = 0; dr < rowspan; ++dr) {
                    for (int dc = 0; dc < colspan; ++dc) {
                        taken[std::size_t(r + dr)][std::size_t(c + dc)] = true;
                    }
                }
                state.cells.insert(cell, QPoint(c, r));
                ++cellCount;
                columns = std::max(columns, c + colspan);
                c += colspan;
            }
        }
        m_pendingGrid = QSize(columns, rowCount);
    }

    void appendCaption(const HtmlNode& caption)
    {
        Container container;
        container.alignment = Qt::AlignHCenter;
        m_containers.push_back(container);
        appendText(caption.textContent());
        closeBlock();
        m_containers.pop_back();
    }

    void insertGrid(TableState& state)
    {
        const QSize grid = m_pendingGrid;
        if (!spendCharacters(qsizetype(grid.width()) * grid.height()) || !ensureRunForTable()) {
            state.cells.clear();
            return;
        }
        Run& r = run();
        const Indentation indent = indentation();
        QTextTableFormat format;
        format.setBorder(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setBorderBrush(m_style.colors.tableBorder);
        format.setCellSpacing(0);
        format.setCellPadding(em::tableCellPadding * m_base);
        format.setLeftMargin(indent.indent);
        format.setTopMargin(sink().pendingGap);
        format.setProperty(postText::themedTable, true);
        sink().pendingGap = 0;
        state.table = r.cursor.insertTable(grid.height(), grid.width(), format);
        for (auto it = state.cells.constBegin(); it != state.cells.constEnd(); ++it) {
            const HtmlNode* cell = it.key();
            const QPoint at = it.value();
            const int colspan =
                std::min(parseInteger(cell->attribute(u"colspan"), 1, grid.width()).value_or(1),
                         grid.width() - at.x());
            const int rowspan =
                std::min(parseInteger(cell->attribute(u"rowspan"), 1, 1000).value_or(1),
                         grid.height() - at.y());
            if (colspan > 1 || rowspan > 1) {
                state.table->mergeCells(at.y(), at.x(), rowspan, colspan);
            }
        }
        r.hasContent = true;
    }

    // The cursor of the current run, on an empty block where a table can go.
    bool ensureRunForTable()
    {
        Sink& s = sink();
        if (!s.run.document) {
            if (!spendBlock()) {
                return false;
            }
            startRun(s);
        }
        Run& r = s.run;
        if (!r.reuseBlock) {
            closeBlock();
            r.cursor.insertBlock(blockFormat(), format());
            r.reuseBlock = true;
        }
        return true;
    }

    void enterRow(Frame& frame)
    {
        TableState* state = m_tables.empty() ? nullptr : &m_tables.back();
        bool onGrid = false;
        if (state && state->table) {
            for (const auto& child : frame.node->children()) {
                if (state->cells.contains(child.get())) {
                    onGrid = true;
                    break;
                }
            }
        }
        if (onGrid) {
            return;
        }
        if (state && state->table && !state->cursorAfterTable) {
            moveAfterTable(*state);
        }
        closeBlock();
        frame.flags |= flatRowFrame;
    }

    void enterCell(Frame& frame)
    {
        TableState* state = m_tables.empty() ? nullptr : &m_tables.back();
        const auto at = state && state->table && !state->cursorAfterTable
                            ? state->cells.constFind(frame.node)
                            : QHash<const HtmlNode*, QPoint>::const_iterator();
        if (!state || !state->table || state->cursorAfterTable || at == state->cells.constEnd()) {
            // A cell off the grid: its text follows the row's earlier cells on one line.
            if (run().blockOpen && run().hasContent) {
                insertInline(QStringLiteral("\t"), false);
            }
            pushFormat(frame, Role::tableCell);
            return;
        }
        closeBlock();
        QTextTableCell cell = state->table->cellAt(at->y(), at->x());
        Run& r = run();
        r.cursor = cell.firstCursorPosition();
        r.reuseBlock = true;
        r.blockOpen = false;
        r.endsAfterTable = false;
        sink().pendingGap = 0;
        if (frame.node->tagName() == u"th") {
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            cellFormat.setProperty(postText::headerCell, true);
            cellFormat.setBackground(m_style.colors.tableHeaderBackground);
            cell.setFormat(cellFormat);
        }
        Container container;
        container.role = Role::tableCell;
        container.cellBase = true;
        container.alignment = alignAttribute(*frame.node);
        if (frame.node->hasAttribute(u"style")) {
            if (const auto align =
                    parsePostInlineStyle(frame.node->attribute(u"style")).alignment) {
                container.alignment = align;
            }
        }
        m_containers.push_back(container);
        frame.flags |= pushedContainer | gridCellFrame;
        ++m_gridCellDepth;
        pushFormat(frame, Role::tableCell);
    }

    void moveAfterTable(TableState& state)
    {
        closeBlock();
        Run& r = run();
        r.cursor = state.table->lastCursorPosition();
        r.cursor.movePosition(QTextCursor::NextBlock);
        r.reuseBlock = true;
        r.blockOpen = false;
        r.endsAfterTable = true;
        state.cursorAfterTable = true;
    }

    void leaveTable()
    {
        TableState state = std::move(m_tables.back());
        m_tables.pop_back();
        if (state.table && !state.cursorAfterTable) {
            moveAfterTable(state);
        }
        closeBlock();
        sink().pendingGap = std::max(sink().pendingGap, em::sectionGap * m_base);
    }

    // ---- The end ----

    void appendTruncationNotice()
    {
        m_stopped = false;
        m_limits.maxBlocks = std::numeric_limits<int>::max();
        m_limits.maxCharacters = std::numeric_limits<qsizetype>::max();
        m_containers.clear();
        m_formats.resize(1);
        m_pixelSizes.resize(1);
        Sink& s = m_sinks.back();
        s.pendingGap = em::blockGap * m_base;
        QTextCharFormat notice;
        notice.setFontItalic(true);
        setForeground(notice, postText::ColorRole::muted);
        postText::applyColors(notice, m_style.colors);
        m_formats.push_back(notice);
        m_pixelSizes.push_back(m_base);
        appendText(PostBlockBuilder::truncationNotice());
        flushRun(s);
    }

    const PostTextStyle& m_style;
    const PostElementHook& m_hook;
    PostBlockBuilderLimits m_limits;
    const double m_base;

    std::vector<QTextCharFormat> m_formats;
    std::vector<double> m_pixelSizes;
    std::vector<Container> m_containers;
    std::vector<Sink> m_sinks;
    std::vector<TableState> m_tables;
    std::vector<DetailsState> m_details;
    QSize m_pendingGrid;
    QHash<int, double> m_lineHeights;
    int m_gridCellDepth = 0;
    int m_blockCount = 0;
    qsizetype m_characters = 0;
    bool m_stopped = false;
    bool m_truncated = false;
};

} // namespace

PostElementClaim PostElementClaim::asBlock(PostBlockContent content)
{
    PostElementClaim claim;
    claim.kind = Kind::block;
    claim.block = std::move(content);
    return claim;
}

PostElementClaim PostElementClaim::asText(QString text)
{
    PostElementClaim claim;
    claim.kind = Kind::text;
    claim.text = std::move(text);
    return claim;
}

PostBlockBuilder::PostBlockBuilder(PostTextStyle style, PostElementHook hook,
                                   PostBlockBuilderLimits limits)
    : m_style(std::move(style))
    , m_hook(std::move(hook))
    , m_limits(limits)
{}

PostBlockBuildResult PostBlockBuilder::build(const HtmlNode& fragmentRoot) const
{
    BuildSession session(m_style, m_hook, m_limits);
    return session.run(fragmentRoot);
}

QString PostBlockBuilder::truncationNotice()
{
    return QStringLiteral("内容过长，后面的部分没有显示。");
}

bool PostBlockBuilder::isInlineSizedImage(const HtmlNode& img)
{
    static const QStringList emojiClasses = {QStringLiteral("emoji"), QStringLiteral("emoticon"),
                                             QStringLiteral("emotion"), QStringLiteral("smiley")};
    for (const QString& name : img.classes()) {
        if (emojiClasses.contains(name.toLower())) {
            return true;
        }
    }
    const auto size = declaredSize(img);
    return size && size->width() <= inlineImageMaxSide && size->height() <= inlineImageMaxSide;
}
