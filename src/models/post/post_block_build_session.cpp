/*
 * Turns a parsed post into a column of blocks: text documents, with images, cards and details
 * between them. walk goes through the tree; enter handles an element and notes in the frame's
 * flags what it opened, and leave undoes what the flags name. Text reaches the innermost sink
 * through appendText, insertInline and ensureBlock, which open a run and a paragraph when first
 * needed, and flushRun turns the run into a block. Open containers supply indentation and list
 * markers, the format stack the look of the text. Both limits are checked on the way, and reaching
 * one stops the walk.
 */
#include "models/post/post_block_build_session.h"

#include "models/post/post_inline_style.h"
#include "models/post/post_list_markers.h"
#include "models/post/post_script_coverage.h"
#include "utils/html/html_node.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextImageFormat>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>

namespace postBlockBuild {

// Flushes the last run before adding the notice, so the notice becomes a block of its own at the
// end. HTML cut before parsing counts as truncated even when the walk reached its last node. The
// blocks are moved out, so a session serves one tree.
PostBlockBuildResult PostBlockBuildSession::run(const HtmlNode& root, bool htmlWasCut)
{
    walk(root);
    m_truncated = m_truncated || htmlWasCut;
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

// Walks depth first with its own stack, so deep nesting uses no call stack. After a stop no
// further child is read, but the open frames are still popped and left one by one, which closes
// their details, tables and formats. The root is never entered, so it is not left either.
void PostBlockBuildSession::walk(const HtmlNode& root)
{
    std::vector<Frame> stack;
    stack.push_back(Frame{&root});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (m_stopped || frame.next >= std::size_t(frame.node->childCount())) {
            // A copy, because pop_back destroys the frame the reference names and leave still
            // needs its flags and gap.
            const Frame done = frame;
            stack.pop_back();
            if (done.node != &root) {
                leave(done);
            }
            continue;
        }
        // Advances before the child's frame is pushed; the push may reallocate the stack and leave
        // the reference dangling.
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

// Decides what an element becomes and returns true when its children are to be walked. The hook
// goes first: an element it claims is replaced as a whole. Elements that cannot take their special
// role here go on as plain blocks, which keeps their content in the post.
bool PostBlockBuildSession::enter(Frame& frame)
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
        // Details nested beyond the limit, or in a place that takes no blocks, show their content
        // openly as a plain block.
        if (canPlaceBlocks() && m_details.size() < std::size_t(m_limits.maxDetailsDepth)) {
            enterDetails(frame);
            return true;
        }
        role = Role::block;
        break;
    case Role::summary:
        // Only the first summary that is a direct child of the innermost open details becomes its
        // heading; a second one, or one deeper down, is ordinary content of the body.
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
        // The open table already holds this caption in its own set, so its text must not be added
        // a second time here.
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

// Undoes what enter recorded, the format first because it was pushed last. The gap below is only
// noted, and the larger of two neighbouring gaps wins: 8 pixels below one block and 12 above the
// next give 12, not 20.
void PostBlockBuildSession::leave(const Frame& frame)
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

// Looks from the innermost container outwards and stops at a table cell, so a cell inside a pre
// collapses its spaces unless it has a pre of its own.
bool PostBlockBuildSession::inPre() const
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

// Keeps sizes between 0.6 and 2.4 times the base. With a base of 16, a wanted 40 becomes 38.4 and
// the format gets 38; pixels keeps the fraction, so nested relative sizes do not add up rounding
// errors.
void PostBlockBuildSession::setPixelSize(QTextCharFormat& format, double& pixels, double wanted)
{
    pixels = std::clamp(wanted, 0.6 * m_base, 2.4 * m_base);
    format.setProperty(QTextFormat::FontPixelSize, int(std::lround(pixels)));
}

void PostBlockBuildSession::setMonospace(QTextCharFormat& format)
{
    if (!m_style.monospaceFamilies.isEmpty()) {
        format.setFontFamilies(m_style.monospaceFamilies);
    }
    format.setFontFixedPitch(true);
    format.setFontStyleHint(QFont::Monospace);
}

// A role and an author's colour exclude each other: each setter clears the other property, so the
// latest call wins. The background setters follow the same rule.
void PostBlockBuildSession::setForeground(QTextCharFormat& format, postText::ColorRole role)
{
    format.clearProperty(postText::authorForeground);
    format.setProperty(postText::foregroundRole, int(role));
}

void PostBlockBuildSession::setAuthorForeground(QTextCharFormat& format, const QColor& color)
{
    format.clearProperty(postText::foregroundRole);
    format.setProperty(postText::authorForeground, color);
}

void PostBlockBuildSession::setAuthorBackground(QTextCharFormat& format, const QColor& color)
{
    format.clearProperty(postText::backgroundRole);
    format.setProperty(postText::authorBackground, color);
}

// Starts from a copy of the current format, applies the tag and then the style attribute, and
// pushes the result only if something changed. The flag tells leave to pop; the format and its
// pixel size are pushed and popped together, so both stacks stay equally long.
void PostBlockBuildSession::pushFormat(Frame& frame, Role role)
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
    } else if (tag == u"i" || tag == u"em" || tag == u"cite" || tag == u"var" || tag == u"dfn") {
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
        // Inside a pre the paragraph is already marked as a code block, so the inline background
        // is left out.
        if (!inPre()) {
            format.clearProperty(postText::authorBackground);
            format.setProperty(postText::backgroundRole, int(postText::ColorRole::code));
        }
        changed = true;
    } else if (tag == u"a") {
        const QString href = element.attribute(u"href").trimmed();
        // An anchor without an address, such as a mere jump target, keeps the look of the text
        // around it.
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
        // A fully transparent colour is ignored, as it would hide the text.
        if (const auto color = parseCssColor(element.attribute(u"color"));
            color && color->alpha() > 0) {
            setAuthorForeground(format, *color);
            changed = true;
        }
        if (const auto scale = fontTagScale(element.attribute(u"size"))) {
            // Scales the base and not the current size, so nested font tags do not multiply,
            // unlike small: there 16 becomes 13.6 and then 11.56.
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

    // Read after the tag, so the style overrides it: a style that turns bold off gives normal
    // weight even on a b element.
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

// Index of the first container that affects the current place: the innermost table cell of this
// sink, or else the sink's own start. With a sink starting at 2 and a cell at 4, the result is 4,
// so indentation outside the cell does not count inside it.
std::size_t PostBlockBuildSession::containerBase() const
{
    const std::size_t base = m_sinks.back().containerBase;
    for (std::size_t i = m_containers.size(); i > base; --i) {
        if (m_containers[i - 1].cellBase) {
            return i - 1;
        }
    }
    return base;
}

// Adds up the containers from the outside in, so an inner alignment or heading level replaces an
// outer one. pendingItem points into m_containers and is valid only until that vector changes.
PostBlockBuildSession::Indentation PostBlockBuildSession::indentation()
{
    Indentation result;
    int levels = 0;
    for (std::size_t i = containerBase(); i < m_containers.size(); ++i) {
        Container& c = m_containers[i];
        result.inCell = result.inCell || c.cellBase;
        // Beyond the level limit a container adds neither indent nor quote rule, which keeps deep
        // nesting from using up the width; its alignment and marker still count.
        if (c.indent > 0 && levels < m_limits.maxIndentLevels) {
            if (c.quote) {
                // Taken before the quote's own indent is added, so the rule stands at the left of
                // the space the quote opens.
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

// Hands out the marker of the innermost waiting item once and clears the mark on the items around
// it. An item that begins with a nested list therefore shows the inner marker alone, and later
// paragraphs of an item are indented without a marker.
QString PostBlockBuildSession::takeMarker(Indentation& indentation)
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

// Line spacing of the style's font at a rounded pixel size, cached because measuring a font for
// each paragraph is costly. It is at least 1, as blockFormat divides by it.
double PostBlockBuildSession::naturalLineHeight(double pixels)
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

// Format for a paragraph opened at the current place. It uses up the waiting list marker, so it
// may be called only once for each paragraph.
QTextBlockFormat PostBlockBuildSession::blockFormat()
{
    Indentation indent = indentation();
    QTextBlockFormat format;
    // Line height as CSS has it, a multiple of the font size, whatever the font's own line
    // spacing is; table cells are set tighter.
    const double lineHeight =
        indent.inCell ? std::min(m_style.lineHeight, em::cellLineHeight) : m_style.lineHeight;
    const double pixels = m_pixelSizes.back();
    // Turns the CSS multiple into a share of the font's own spacing. A line height of 1.6 at 16
    // pixels wants 25.6; with a natural 20 that is 1.28, set as 128 percent. It never goes below
    // 100, so tall fonts are not squeezed.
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

// Position of a block that is no text, from the same containers a paragraph would use. It takes
// the list marker too, so an item that begins with an image has its marker beside the image.
PostBlockPlacement PostBlockBuildSession::placementHere()
{
    Indentation indent = indentation();
    PostBlockPlacement placement;
    placement.leftIndent = indent.indent;
    placement.quoteRules = indent.rules;
    placement.quoteRulesAtBottom = indent.rules;
    placement.listMarker = takeMarker(indent);
    const Sink& s = m_sinks.back();
    // The first block of a column has no gap above it; later ones get at least the block gap.
    placement.gapBefore = s.atStart ? 0 : std::max(s.pendingGap, em::blockGap * m_base);
    return placement;
}

// Opens a block-level element. The paragraph before it is closed first, so text inside starts a
// new one with the new indentation. The container is pushed last, because the list depth and the
// item marker are worked out from the containers around the element.
void PostBlockBuildSession::enterBlock(Frame& frame, Role role)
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
        // Counts the lists already open, so a list inside two others has level 3.
        container.level =
            1 + int(std::count_if(m_containers.begin(), m_containers.end(),
                                  [](const Container& c) { return c.role == Role::list; }));
        container.numberType =
            postListMarkers::numberType(element.attribute(u"type"), container.ordered);
        // One less than the first number, because listItemMarker counts up before it uses the
        // counter: a start of 5 is stored as 4 and the first item shows 5.
        container.counter =
            parseInteger(element.attribute(u"start"), -1'000'000, 1'000'000).value_or(1) - 1;
        container.indent = em::listIndent * m_base;
        // A nested list adds no gap of its own, so it stays close to the item that holds it.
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
    // Later sources win: the center tag is overridden by the align attribute, and that by the
    // style.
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

// Finds the innermost list within the current cell or sink and moves its counter on. An item
// without a list there gets a first-level bullet.
QString PostBlockBuildSession::listItemMarker(const HtmlNode& item)
{
    Container* list = nullptr;
    const std::size_t base = containerBase();
    for (std::size_t i = m_containers.size(); i > base; --i) {
        if (m_containers[i - 1].role == Role::list) {
            list = &m_containers[i - 1];
            break;
        }
    }
    if (!list) {
        return postListMarkers::bullet(1, QChar());
    }
    // A value attribute sets the counter for the items that follow too: after value 10 the next
    // item is 11. Counting up ends at one million.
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

// Begins a new text document for the sink. Callers must have asked spendBlock first, since this
// only adds to the count.
void PostBlockBuildSession::startRun(Sink& s)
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
    // One edit for the whole run: otherwise every insertion lays its paragraph out again to
    // place the cursor, which grows with the square of a paragraph's inline runs.
    r.cursor.beginEditBlock();
    // A new document already contains one empty block; the first paragraph takes it instead of
    // inserting another, which would leave a blank line on top.
    r.reuseBlock = true;
    // The gap above the first paragraph goes into the placement of the whole block, so it is
    // cleared here and does not return as a margin.
    r.gapBefore = s.atStart ? 0 : s.pendingGap;
    s.pendingGap = 0;
    s.atStart = false;
    ++m_blockCount;
}

// Only checks that one more block is allowed; whoever adds the block raises m_blockCount.
bool PostBlockBuildSession::spendBlock()
{
    if (m_blockCount >= m_limits.maxBlocks) {
        stop();
        return false;
    }
    return true;
}

// Takes all of count or none of it: with 99 of 100 used, 1 is accepted while 2 stops the build and
// leaves the count at 99.
bool PostBlockBuildSession::spendCharacters(qsizetype count)
{
    if (m_characters + count > m_limits.maxCharacters) {
        stop();
        return false;
    }
    m_characters += count;
    return true;
}

// Ends the build softly: walk sees the mark and leaves the open frames, so what was built so far
// is kept.
void PostBlockBuildSession::stop()
{
    m_stopped = true;
    m_truncated = true;
}

// Makes sure that a document and an open paragraph exist, and returns false when a limit forbids
// it. Whatever writes text or inline objects calls it first. The paragraph is formatted from the
// containers open at this moment, and it takes the pending gap.
bool PostBlockBuildSession::ensureBlock()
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
    // Between two paragraphs is the best place to change documents, as nothing has to be split.
    if (!s.run.reuseBlock && !s.run.blockOpen && runIsFull(0)) {
        flushRun(s);
        if (!spendBlock()) {
            return false;
        }
        startRun(s);
    }
    Run& r = s.run;
    if (r.blockOpen) {
        return true;
    }
    // A paragraph costs one character itself, so a long series of empty ones also reaches the
    // limit.
    if (!spendCharacters(1)) {
        return false;
    }
    QTextBlockFormat format = blockFormat();
    // The reused first block gets no margin, since its gap is in the placement already; the block
    // after a table stands further down and needs one.
    if (!r.reuseBlock) {
        format.setTopMargin(s.pendingGap);
    } else if (r.endsAfterTable) {
        format.setTopMargin(s.pendingGap);
    }
    s.pendingGap = 0;
    if (r.reuseBlock) {
        r.cursor.setBlockFormat(format);
        if (r.inCellStart) {
            // Only the font: the colours and the cell's own format stay.
            QTextCharFormat font;
            font.setFont(this->format().font(), QTextCharFormat::FontPropertiesSpecifiedOnly);
            r.cursor.mergeBlockCharFormat(font);
        } else {
            r.cursor.setBlockCharFormat(this->format());
        }
        r.reuseBlock = false;
        r.inCellStart = false;
    } else {
        r.cursor.insertBlock(format, this->format());
    }
    r.endsAfterTable = false;
    r.blockOpen = true;
    r.unbroken = 0;
    // Treats the start of a paragraph as following a space, so leading white space is dropped.
    r.lastWasSpace = true;
    r.trailingSpace = false;
    r.pendingBreak = false;
    return true;
}

// Ends the paragraph and removes what must not show at its end: a collapsed space, and a line
// break with nothing after it. The document stays open for the next paragraph.
void PostBlockBuildSession::closeBlock()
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

// Adds text whose spaces are already collapsed, splitting it over several documents when it is too
// long for one. The flag says that the last character is a space that may be removed if the
// paragraph or line ends there.
void PostBlockBuildSession::insertInline(QString text, bool endsWithCollapsedSpace)
{
    if (text.isEmpty() || !ensureBlock()) {
        return;
    }
    text = postScripts::withUnshapeableLettersReplaced(std::move(text));
    // Keeps the part that still fits and then stops. The cut may fall before the final space, so
    // the text no longer counts as ending in one.
    if (m_characters + text.size() > m_limits.maxCharacters) {
        text.truncate(std::max<qsizetype>(0, m_limits.maxCharacters - m_characters));
        endsWithCollapsedSpace = false;
        stop();
    }
    m_characters += text.size();
    // A break is written only now that something follows it.
    if (run().pendingBreak) {
        run().cursor.insertText(QString(QChar::LineSeparator), format());
        run().pendingBreak = false;
        run().unbroken = 0;
    }
    // A paragraph too long for one document goes on in the next one, at the same indent and
    // without a gap, as its next line.
    qsizetype from = 0;
    while (text.size() - from > 0 && runIsFull(text.size() - from)) {
        qsizetype take =
            std::max<qsizetype>(0, kMaxChunkCharacters - run().document->characterCount());
        take = std::min(take, text.size() - from);
        // Takes one unit less when the cut would fall inside a surrogate pair, so that both halves
        // go to the next document.
        if (take > 0 && from + take < text.size() && text[from + take].isLowSurrogate()) {
            --take;
        }
        insertWrappable(text.sliced(from, take));
        from += take;
        run().hasContent = run().hasContent || take > 0;
        Sink& s = sink();
        flushRun(s);
        // The rest belongs to the same paragraph, so no gap may come between the two documents.
        s.pendingGap = 0;
        if (!ensureBlock()) {
            return;
        }
    }
    insertWrappable(from == 0 ? text : text.sliced(from));
    Run& r = run();
    r.hasContent = true;
    r.trailingSpace = endsWithCollapsedSpace;
    r.lastWasSpace = endsWithCollapsedSpace;
}

// Uses two limits: an open paragraph is split only above kMaxChunkCharacters, while a finished one
// already ends the document above kChunkCharacters. Documents are never split inside a table or
// straight after one, nor where no blocks can be placed.
bool PostBlockBuildSession::runIsFull(qsizetype extra) const
{
    const Run& r = m_sinks.back().run;
    if (!r.document || !m_tables.empty() || !canPlaceBlocks() || r.endsAfterTable) {
        return false;
    }
    const qsizetype size = r.document->characterCount();
    return r.blockOpen ? size + extra > kMaxChunkCharacters : size > kChunkCharacters;
}

// Inserts text and puts a zero-width space into stretches that offer no place to wrap, such as
// long addresses. The length of the stretch is kept in the run, so a word spread over several
// formats is still measured as one.
void PostBlockBuildSession::insertWrappable(const QString& text)
{
    Run& r = run();
    const auto breaksHere = [](QChar c) {
        const char16_t u = c.unicode();
        // White space, and the ideographs and syllables of the CJK blocks (not surrogates).
        return c.isSpace() || u == 0x200B || (u >= 0x2E80 && u < 0xD800) ||
               (u >= 0xF900 && u < 0xFB00) || (u >= 0xFF00 && u < 0xFFF0);
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (breaksHere(c)) {
            r.unbroken = 0;
            continue;
        }
        // The break must not separate a surrogate pair or a combining mark from its base, so it
        // waits for the next character that can begin a new cluster.
        if (r.unbroken >= kMaxUnbrokenRun && !c.isLowSurrogate() && !c.isMark()) {
            r.cursor.insertText(text.sliced(start, i - start), format());
            QTextCharFormat added = format();
            // The property tells this character apart from a zero-width space that was in the post
            // itself.
            added.setProperty(postText::addedBreak, true);
            r.cursor.insertText(QString(QChar(0x200B)), added);
            ++m_characters;
            start = i;
            r.unbroken = 0;
        }
        ++r.unbroken;
    }
    if (start < text.size()) {
        r.cursor.insertText(start == 0 ? text : text.sliced(start), format());
    }
}

// Collapses white space to single spaces, also across elements: "a " followed by " b" in another
// element gives "a b". Text in a pre goes its own way with its spaces kept.
void PostBlockBuildSession::appendText(const QString& text)
{
    if (m_stopped || text.isEmpty()) {
        return;
    }
    if (inPre()) {
        appendPreformatted(text);
        return;
    }
    const Run& r = run();
    // With no paragraph open a space counts as already written. White space between two block
    // elements thus collapses to nothing, and no empty paragraph is opened for it.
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

// Splits the text at line feeds and turns each into a line break: "a\r\nb" gives a, a break and b.
// A final line feed leaves a pending break, which is dropped if the paragraph ends there.
void PostBlockBuildSession::appendPreformatted(const QString& text)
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
        // A carriage return left inside the line also counts as a line end and becomes a
        // separator, as a line feed would.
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

// Holds the newest break back until more content comes. With two breaks between a and b, the
// second writes the first and b writes the second, which leaves one empty line; a single break at
// the end shows nothing.
void PostBlockBuildSession::lineBreak()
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

// A rule is an empty paragraph of fixed height with a property for drawing it. It starts from the
// block format ensureBlock has set, so indent and quote rules are kept, and it is closed at once
// so that later text does not land in it.
void PostBlockBuildSession::horizontalRule()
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

// Closes the sink's run and adds its document to the blocks. A run without content is dropped. The
// edit block opened by startRun ends here, so every started run has to come through this method.
void PostBlockBuildSession::flushRun(Sink& s)
{
    Run& r = s.run;
    if (!r.document) {
        return;
    }
    if (r.blockOpen && r.trailingSpace) {
        r.cursor.deletePreviousChar();
    }
    r.cursor.endEditBlock();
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
        // Read before the document is moved into the block. Top and bottom are kept apart, because
        // a document may begin inside a quote and end outside it.
        placement.quoteRules = quoteRulesOf(r.document->firstBlock());
        placement.quoteRulesAtBottom = quoteRulesOf(r.document->lastBlock());
        PostBlock block{PostTextContent{std::move(r.document), std::move(r.images)},
                        std::move(placement)};
        s.blocks.push_back(std::move(block));
    }
    // A fresh run has no document, which makes the next ensureBlock start one.
    r = Run{};
}

// Adds a block that is no text. The text before it is flushed first, which keeps the order of the
// post, and text after it begins a new document.
void PostBlockBuildSession::placeBlock(PostBlockContent content)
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

// Where blocks are allowed the content is placed as it is; elsewhere a card becomes a link, dice a
// line of text and a poll a short label.
void PostBlockBuildSession::placeClaimedBlock(PostBlockContent content)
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
        // With the notation 2d6, the results 3 and 5 and the sum 8, the text is "[2d6 3 + 5 = 8]";
        // results or a sum that are not known are left out.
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

// Pushes a link format for this one text and pops it again. The pixel size is pushed along with
// it, since the two stacks must keep the same length.
void PostBlockBuildSession::appendLink(const QString& text, const QString& href)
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

// Chooses between an image in the line of text and one as a block of its own. An image without a
// source is dropped, and a missing gallery index leaves the image without a number.
void PostBlockBuildSession::image(const HtmlNode& img)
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

// Puts the image into the text as one object character whose format carries its source, size and
// gallery index. It costs one character of the limit.
void PostBlockBuildSession::inlineImage(const HtmlNode& img, const QString& source,
                                        std::optional<int> galleryIndex)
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
    // Without a usable declared size the image gets a square, as the line needs a size before
    // anything is loaded.
    if (size.isEmpty()) {
        const double side = em::inlineImage * m_base;
        size = QSizeF(side, side);
    } else if (!emojiSized) {
        const double maxWidth = em::tableImageMaxWidth * m_base;
        // Shrinks both sides alike: with a maximum width of 200, an image of 600 by 300 becomes
        // 200 by 100.
        if (size.width() > maxWidth) {
            size = QSizeF(maxWidth, size.height() * maxWidth / size.width());
        }
    }
    QTextImageFormat format;
    // Merged first, so that the object type, size and alignment set below override what the
    // surrounding text brings along.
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
    // An image counts as visible content, so a space right after it is kept.
    r.lastWasSpace = false;
    r.trailingSpace = false;
}

// Shows embedded media as a link card to its address, and drops it when there is none. Going
// through placeClaimedBlock turns it into a plain link where cards cannot be placed.
void PostBlockBuildSession::embed(const HtmlNode& element)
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

// Opens a collapsible part with a sink of its own for the body. If the block limit forbids it, no
// flag is set, and so leave has nothing to undo.
void PostBlockBuildSession::enterDetails(Frame& frame)
{
    // The wrapper is a block of its own, spent before its content so that closing it after a
    // stop stays within the limit.
    closeBlock();
    if (!spendBlock()) {
        return;
    }
    ++m_blockCount;
    DetailsState state;
    state.element = frame.node;
    state.placement = placementHere();
    flushRun(sink());
    m_details.push_back(std::move(state));
    Sink body;
    // Containers outside do not count inside the body: their indentation is already in the
    // placement of the wrapper and would be applied twice.
    body.containerBase = m_containers.size();
    m_sinks.push_back(std::move(body));
    frame.flags |= detailsFrame;
}

// Collects the heading in a sink above the body's, so text that came before the summary stays in
// the body and the body goes on afterwards.
void PostBlockBuildSession::enterSummary(Frame& frame)
{
    m_details.back().summaryTaken = true;
    Sink summary;
    summary.containerBase = m_containers.size();
    m_sinks.push_back(std::move(summary));
    // Set before pushFormat, which makes a summary bold only when this flag is there.
    frame.flags |= summaryFrame;
    pushFormat(frame, Role::summary);
}

// Moves the collected blocks to the open details and uncovers the body's sink, so this must run
// before leaveDetails.
void PostBlockBuildSession::leaveSummary()
{
    flushRun(sink());
    m_details.back().summary = std::move(sink().blocks);
    m_sinks.pop_back();
}

// Joins heading and body into one block of the outer column, at the place recorded on entry.
void PostBlockBuildSession::leaveDetails()
{
    flushRun(sink());
    std::vector<PostBlock> body = std::move(sink().blocks);
    m_sinks.pop_back();
    DetailsState state = std::move(m_details.back());
    m_details.pop_back();
    // Nothing to show, so the block counted on entry is given back.
    if (state.summary.empty() && body.empty()) {
        --m_blockCount;
        return;
    }
    PostDetailsContent details;
    details.summary = std::move(state.summary);
    details.body = std::move(body);
    details.initiallyOpen = state.element->hasAttribute(u"open");
    Sink& s = sink();
    s.blocks.push_back(PostBlock{std::move(details), std::move(state.placement)});
    s.atStart = false;
    s.pendingGap = em::blockGap * m_base;
}

// Adds the notice that the post was cut. It lifts the stop and both limits so that the notice
// fits, which is why nothing else may be built afterwards.
void PostBlockBuildSession::appendTruncationNotice()
{
    m_stopped = false;
    m_limits.maxBlocks = std::numeric_limits<int>::max();
    m_limits.maxCharacters = std::numeric_limits<qsizetype>::max();
    // Drops indents, markers and formats of elements that may still be open, so the notice stands
    // at the left edge in its own style.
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

} // namespace postBlockBuild
