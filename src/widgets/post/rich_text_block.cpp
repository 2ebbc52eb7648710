/*
 * Shows one text document as a widget whose height follows its width, and handles selection,
 * copying, clicks on links and images, and recolouring to the theme. The document is laid out for
 * one width at a time, so code that reads positions calls layOutAt first, while a small cache
 * answers heights for known widths. The document starts m_inset below the widget's top: incoming
 * points are moved up by it and painting is moved down. Decorations and backgrounds are painted
 * here before the document layout draws the text. With a selection group, copy and select all act
 * through the group.
 */
#include "widgets/post/rich_text_block.h"

#include "models/post/post_text_colors.h"
#include "models/post/post_text_format.h"
#include "models/post/post_text_reading.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/sheetless_view.h"
#include "widgets/common/theme_hook.h"
#include "widgets/post/post_inline_image_handler.h"
#include "widgets/post/post_text_selection.h"
#include "widgets/post/post_text_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kQuoteRuleWidth = 3;
constexpr double kCodeRadius = 6;

bool isDecorated(const QTextBlockFormat& format)
{
    return format.hasProperty(postText::quoteRules) || format.hasProperty(postText::listMarker) ||
           format.hasProperty(postText::codeBlock) || format.hasProperty(postText::horizontalRule);
}

QList<double> quoteRulesOf(const QTextBlock& block)
{
    return block.blockFormat().property(postText::quoteRules).value<QList<double>>();
}

} // namespace

RichTextBlock::RichTextBlock(std::unique_ptr<QTextDocument> document,
                             const PostTextColors& builtWith, QWidget* parent)
    : QWidget(parent)
    , m_document(std::move(document))
    , m_images(new PostInlineImageHandler(this))
    , m_appliedColors(builtWith)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    // No layout until a width is known: a document without a page size is not laid out, so
    // creating its layout here costs nothing and the first width lays it out once.
    m_document->setPageSize(QSizeF(0, 0));
    m_document->documentLayout()->registerHandler(postText::inlineImageObject, m_images);
    // The numbers of blocks that need extra painting are collected once, so a paint visits only
    // those. They hold only while no block is added or removed; recolouring changes formats alone.
    // A block enters the background list once, however many of its fragments have a background,
    // hence the break.
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (isDecorated(block.blockFormat())) {
            m_decoratedBlocks.append(block.blockNumber());
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.hasProperty(postText::backgroundRole) ||
                format.hasProperty(postText::authorBackground)) {
                m_backgroundBlocks.append(block.blockNumber());
                break;
            }
        }
    }
    m_selection = QTextCursor(m_document.get());
    const QTextBlockFormat first = m_document->firstBlock().blockFormat();
    // Half of the first line's extra spacing becomes the inset. At 150 percent and a line spacing
    // of 21 the extra is 10.5, its half 5.25, and the inset 5. The floor keeps it a whole number,
    // so the int cast in paintEvent loses nothing; a line height below 100 percent gives 0.
    if (first.lineHeightType() == QTextBlockFormat::ProportionalHeight) {
        const double extra =
            (first.lineHeight() / 100 - 1) * QFontMetricsF(m_document->defaultFont()).lineSpacing();
        m_inset = std::max(0.0, std::floor(extra / 2));
    }
}

RichTextBlock::~RichTextBlock()
{
    if (m_group) {
        m_group->removeBlock(this);
    }
}

// Only stores the colour; the next paint recolours the document through applyTheme. An invalid
// colour brings back the theme's own.
void RichTextBlock::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void RichTextBlock::setLinkColor(const QColor& color)
{
    m_linkColor = color;
    update();
}

// Setting the text width lays the document out again, so a repeated width is skipped.
// heightForWidth may leave the layout at a width other than the widget's, which is why code
// reading positions calls this with width() first.
void RichTextBlock::layOutAt(int width) const
{
    if (width != m_layoutWidth) {
        m_layoutWidth = width;
        m_document->setTextWidth(width);
    }
}

int RichTextBlock::heightForWidth(int width) const
{
    width = std::max(width, 1);
    for (const CachedHeight& cached : m_heights) {
        if (cached.width == width) {
            return cached.height;
        }
    }
    layOutAt(width);
    // The 0.01 stops rounding noise from costing a pixel: 120.004 gives 120, while 120.5 still
    // gives 121.
    const int height = int(std::ceil(m_document->size().height() - 0.01));
    // The slots are filled in turn, so once all are in use a new width replaces the oldest entry.
    m_heights[std::size_t(m_nextHeightSlot)] = CachedHeight{width, height};
    m_nextHeightSlot = (m_nextHeightSlot + 1) % int(m_heights.size());
    return height;
}

bool RichTextBlock::knowsHeightFor(int width) const
{
    // The same clamp as in heightForWidth, so that both look for the same key.
    width = std::max(width, 1);
    return std::any_of(m_heights.begin(), m_heights.end(),
                       [width](const CachedHeight& cached) { return cached.width == width; });
}

// Guesses the height from the character count without laying anything out. With a 20 pixel font, a
// count of 100, one block and a width of 400, the text takes 100 * 16 / 400 = 4 lines, plus 1 for
// the block, and 5 * 20 * 1.5 gives 150.
int RichTextBlock::estimatedHeight(int width) const
{
    const QFont font = m_document->defaultFont();
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // Chinese characters are about a font size wide, Latin letters about half of it.
    const double characterWidth = pixels * 0.8;
    const double lines =
        std::ceil(m_document->characterCount() * characterWidth / std::max(1.0, double(width))) +
        m_document->blockCount();
    return int(std::ceil(lines * pixels * 1.5));
}

QSize RichTextBlock::sizeHint() const
{
    // Before the first width the hint lays nothing out: the height comes with the width.
    if (m_layoutWidth <= 0) {
        return {400, 0};
    }
    return {m_layoutWidth, heightForWidth(m_layoutWidth)};
}

QSize RichTextBlock::minimumSizeHint() const
{
    return {0, 0};
}

// ---- Selection ----

bool RichTextBlock::hasSelection() const
{
    return m_selection.hasSelection();
}

int RichTextBlock::selectionStart() const
{
    return m_selection.selectionStart();
}

int RichTextBlock::selectionEnd() const
{
    return m_selection.selectionEnd();
}

void RichTextBlock::setSelection(int anchor, int position)
{
    const int end = endPosition();
    const int a = std::clamp(anchor, 0, end);
    const int p = std::clamp(position, 0, end);
    // An unchanged range neither repaints nor signals, so moving the mouse within one character
    // costs nothing. The anchor may lie after the position, which keeps the direction of a
    // backward selection.
    if (m_selection.anchor() == a && m_selection.position() == p) {
        return;
    }
    m_selection.setPosition(a);
    m_selection.setPosition(p, QTextCursor::KeepAnchor);
    update();
    Q_EMIT selectionChanged();
}

void RichTextBlock::selectAll()
{
    // The group calls setSelection on its blocks, not selectAll, so this does not recurse.
    if (m_group) {
        m_group->selectAll();
        return;
    }
    setSelection(0, endPosition());
}

int RichTextBlock::endPosition() const
{
    // The document counts the final paragraph separator as a character, but no cursor can stand
    // behind it: "abc" has a count of 4 and ends at position 3.
    return std::max(0, m_document->characterCount() - 1);
}

void RichTextBlock::clearSelection()
{
    if (!m_selection.hasSelection()) {
        return;
    }
    m_selection.clearSelection();
    update();
    Q_EMIT selectionChanged();
}

QString RichTextBlock::selectedText() const
{
    return postText::readerText(*m_document, m_selection.selectionStart(),
                                m_selection.selectionEnd());
}

void RichTextBlock::copy() const
{
    const QString text = m_group ? m_group->selectedText() : selectedText();
    // An empty selection leaves the clipboard as it is.
    if (!text.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    }
}

void RichTextBlock::setSelectionGroup(PostTextSelection* group)
{
    m_group = group;
}

PostTextSelection* RichTextBlock::selectionGroup() const
{
    return m_group;
}

int RichTextBlock::positionAt(const QPointF& point) const
{
    // The fuzzy hit test gives a nearby position for points beside the text; when there is none
    // the result is 0, so callers always get a position they can use.
    layOutAt(width());
    const int position =
        m_document->documentLayout()->hitTest(point - QPointF(0, m_inset), Qt::FuzzyHit);
    return position < 0 ? 0 : position;
}

QString RichTextBlock::linkAt(const QPointF& point) const
{
    layOutAt(width());
    return m_document->documentLayout()->anchorAt(point - QPointF(0, m_inset));
}

std::optional<int> RichTextBlock::imageIndexAt(const QPointF& point) const
{
    layOutAt(width());
    const QTextFormat format = m_document->documentLayout()->formatAt(point - QPointF(0, m_inset));
    // An inline image without a gallery index counts as no image here, so it gets no hand cursor
    // and a click on it sends no signal.
    if (format.objectType() != postText::inlineImageObject ||
        !format.hasProperty(postText::galleryIndex)) {
        return std::nullopt;
    }
    return format.intProperty(postText::galleryIndex);
}

void RichTextBlock::selectUnit(int position, QTextCursor::SelectionType unit)
{
    QTextCursor cursor(m_document.get());
    cursor.setPosition(position);
    // Selecting with BlockUnderCursor would also take in the separator before the block, so the
    // cursor is moved from the block's start to its end.
    if (unit == QTextCursor::BlockUnderCursor) {
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    } else {
        cursor.select(unit);
    }
    // Sent before the new range is set, so that a group clears the other blocks first.
    Q_EMIT selectionStarted();
    setSelection(cursor.anchor(), cursor.position());
}

// ---- Inline images ----

void RichTextBlock::setInlineImage(const QString& name, std::shared_ptr<const DecodedImage> image)
{
    m_images->setImage(name, std::move(image));
    update();
}

void RichTextBlock::releaseInlineImage(const QString& name)
{
    m_images->release(name);
    update();
}

std::optional<std::pair<int, int>> RichTextBlock::laidOutLineExtent(int position) const
{
    // An unknown width gives no answer, so that asking for a line does not cause the first layout
    // at that width. A known width may still need laying out again, because the cache keeps
    // heights and not layouts.
    if (!knowsHeightFor(width())) {
        return std::nullopt;
    }
    layOutAt(width());
    const QTextBlock block = m_document->findBlock(position);
    const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (!layout) {
        return std::nullopt;
    }
    // The layout of a block counts from the block's own start: document position 25 in a block
    // that begins at 20 is position 5 here.
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    if (!line.isValid()) {
        return std::nullopt;
    }
    const double top =
        m_inset + m_document->documentLayout()->blockBoundingRect(block).top() + line.y();
    // Rounding outwards covers each pixel row the line touches: a top of 10.3 and a height of 20.5
    // give 10 and 31.
    return std::pair{int(std::floor(top)), int(std::ceil(top + line.height()))};
}

bool RichTextBlock::hasInlineImage(const QString& name) const
{
    return m_images->hasImage(name);
}

void RichTextBlock::setInlineImageFailed(const QString& name)
{
    m_images->setFailed(name);
    update();
}

// ---- Theme ----

void RichTextBlock::applyTheme()
{
    PostTextColors colors = postTextTheme::colors(this);
    if (m_textColor.isValid()) {
        colors.text = m_textColor;
    }
    if (m_linkColor.isValid()) {
        colors.link = m_linkColor;
    }
    // The image colours are set before the early return, because the comparison below covers only
    // the text colours.
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_images->setColors(scheme.surfaceContainerHighest, scheme.onSurfaceVariant);
    // The document arrives already coloured with the colours given to the constructor, so the
    // first paint under the same theme changes nothing. The check also keeps ordinary repaints
    // from walking through the whole document.
    if (colors == m_appliedColors) {
        return;
    }
    recolorDocument(colors);
    m_appliedColors = colors;
}

void RichTextBlock::recolorDocument(const PostTextColors& colors)
{
    struct Change {
        int position;
        int length;
        QTextCharFormat format;
    };
    // Changes are collected first and applied afterwards, since setting a format can split or
    // merge fragments and would upset the iteration over them. Positions stay valid throughout, as
    // no text is inserted or removed.
    std::vector<Change> changes;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!postText::hasThemedColors(format)) {
                continue;
            }
            QTextCharFormat updated = format;
            postText::applyColors(updated, colors);
            if (updated != format) {
                changes.push_back(Change{fragment.position(), fragment.length(), updated});
            }
        }
    }
    QTextCursor cursor(m_document.get());
    for (const Change& change : changes) {
        cursor.setPosition(change.position);
        cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
    // Tables can sit inside the cells of other tables, so all frames are visited with a stack that
    // starts at the root frame.
    std::vector<QTextFrame*> frames{m_document->rootFrame()};
    while (!frames.empty()) {
        QTextFrame* frame = frames.back();
        frames.pop_back();
        const QList<QTextFrame*> children = frame->childFrames();
        frames.insert(frames.end(), children.begin(), children.end());
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table || !table->format().hasProperty(postText::themedTable)) {
            continue;
        }
        QTextTableFormat format = table->format();
        format.setBorderBrush(colors.tableBorder);
        table->setFormat(format);
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                // cellAt returns the same cell for each position it spans. A header over columns 0
                // and 1 is therefore handled at column 0 and skipped at column 1.
                if (cell.row() != row || cell.column() != column) {
                    continue; // covered by a span
                }
                QTextCharFormat cellFormat = cell.format();
                if (cellFormat.hasProperty(postText::headerCell)) {
                    cellFormat.setBackground(colors.tableHeaderBackground);
                    cell.setFormat(cellFormat);
                }
            }
        }
    }
}

// ---- Painting ----

void RichTextBlock::paintDecorations(QPainter& painter, const QRect& clip)
{
    if (m_decoratedBlocks.isEmpty()) {
        return;
    }
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const int number : std::as_const(m_decoratedBlocks)) {
        const QTextBlock block = m_document->findBlockByNumber(number);
        if (!block.isValid()) {
            continue;
        }
        const QRectF rect = layout->blockBoundingRect(block);
        const QTextBlockFormat format = block.blockFormat();
        // Decorations go beyond the block's rectangle: a code box by 0.6 of the right margin, a
        // quote rule by up to the top margin. The reach is larger than either, so a block is not
        // skipped while its decoration still touches the clip. Margins of 8 at the top and 10 at
        // the right give 28.
        const double reach = format.topMargin() + 2 * format.rightMargin();
        if (rect.bottom() + reach < clip.top() || rect.top() - reach > clip.bottom()) {
            continue;
        }
        if (format.hasProperty(postText::codeBlock)) {
            const double pad = format.rightMargin();
            const double left = rect.left() + format.leftMargin() - pad;
            // In a table the box must end with the block's own cell; elsewhere it runs over the
            // full text width, whatever the block's right margin.
            const bool inTable = QTextCursor(block).currentTable() != nullptr;
            const double right = inTable ? rect.right() : m_document->textWidth();
            // With a pad of 10 the box starts 6 pixels above the block and is 12 pixels taller
            // than it.
            const QRectF box(left, rect.top() - pad * 0.6, right - left, rect.height() + pad * 1.2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_appliedColors.codeBackground);
            painter.drawRoundedRect(box, kCodeRadius, kCodeRadius);
        }
        if (format.hasProperty(postText::horizontalRule)) {
            // The half pixel puts the line on the middle of a pixel row; on a whole number
            // antialiasing would spread it over two rows. A centre of 20.3 gives 20.5.
            const double y = std::round(rect.center().y()) + 0.5;
            painter.setPen(QPen(scheme.outlineVariant, 1));
            painter.drawLine(QPointF(rect.left() + format.leftMargin(), y),
                             QPointF(rect.right(), y));
        }
        const QList<double> rules = quoteRulesOf(block);
        if (!rules.isEmpty()) {
            const QList<double> previous =
                block.previous().isValid() ? quoteRulesOf(block.previous()) : QList<double>();
            painter.setPen(Qt::NoPen);
            painter.setBrush(scheme.outlineVariant);
            for (const double x : rules) {
                // Where the previous block has a rule at the same x, this one also covers the top
                // margin, so a quote of several paragraphs shows one unbroken bar. If the rules
                // are 0 and 12 after a block with only 0, the bar at 0 is joined and the one at 12
                // starts at the block's top. The values are compared exactly.
                const double top =
                    previous.contains(x) ? rect.top() - format.topMargin() : rect.top();
                painter.drawRoundedRect(
                    QRectF(rect.left() + x, top, kQuoteRuleWidth, rect.bottom() - top), 1, 1);
            }
        }
        if (format.hasProperty(postText::listMarker)) {
            paintMarker(painter, block, rect);
        }
    }
    painter.restore();
}

void RichTextBlock::paintMarker(QPainter& painter, const QTextBlock& block, const QRectF& rect)
{
    const QTextLayout* textLayout = block.layout();
    if (!textLayout || textLayout->lineCount() == 0) {
        return;
    }
    const QString marker = block.blockFormat().stringProperty(postText::listMarker);
    const QTextLine line = textLayout->lineAt(0);
    QTextCharFormat charFormat = block.charFormat();
    // The marker follows the font and colour of the item's first piece of text; an empty item has
    // no fragment and falls back to the block's character format.
    if (block.begin() != block.end()) {
        charFormat = block.begin().fragment().charFormat();
    }
    QFont font = charFormat.font().resolve(m_document->defaultFont());
    // An underlined or struck out first word must not pass its line on to the marker.
    font.setUnderline(false);
    font.setStrikeOut(false);
    const QFontMetricsF metrics(font);
    const QColor color = charFormat.hasProperty(QTextFormat::ForegroundBrush)
                             ? charFormat.foreground().color()
                             : m_appliedColors.text;
    const double gap = metrics.height() * 0.35;
    // The marker's right edge lies a gap to the left of the text, about 7 pixels for a font height
    // of 20.
    const double right = rect.left() + block.blockFormat().leftMargin() - gap;
    const double baseline = rect.top() + line.y() + line.ascent();
    // Bullets are drawn as shapes, centred on the lower-case letters.
    const double radius = std::max(2.0, metrics.xHeight() * 0.3);
    const QPointF centre(right - radius, baseline - metrics.xHeight() / 2);
    if (marker == u"•" || marker == u"◦") {
        painter.setPen(marker == u"•" ? QPen(Qt::NoPen) : QPen(color, 1.2));
        painter.setBrush(marker == u"•" ? QBrush(color) : QBrush(Qt::NoBrush));
        painter.drawEllipse(centre, radius, radius);
        return;
    }
    if (marker == u"▪") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius));
        return;
    }
    painter.setFont(font);
    painter.setPen(color);
    // Other markers are aligned by their right edge and share the first line's baseline, so
    // numbers such as "9." and "10." end at the same place.
    painter.drawText(QPointF(right - metrics.horizontalAdvance(marker), baseline), marker);
}

void RichTextBlock::paintBackgrounds(QPainter& painter, const QRect& clip)
{
    QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const int number : std::as_const(m_backgroundBlocks)) {
        const QTextBlock block = m_document->findBlockByNumber(number);
        const QTextLayout* textLayout = block.layout();
        if (!textLayout) {
            continue;
        }
        const QRectF rect = layout->blockBoundingRect(block);
        if (rect.bottom() < clip.top() || rect.top() > clip.bottom()) {
            continue;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QColor color = postText::backgroundColor(format, m_appliedColors);
            if (!color.isValid()) {
                continue;
            }
            const QFontMetricsF metrics(format.font().resolve(m_document->defaultFont()));
            const int start = fragment.position() - block.position();
            const int end = start + fragment.length();
            painter.setBrush(color);
            for (int i = 0; i < textLayout->lineCount(); ++i) {
                const QTextLine line = textLayout->lineAt(i);
                // Cuts the fragment to the part that lies on this line. A fragment from 5 to 15
                // over lines starting at 0 and 10 is painted as 5 to 10 and 10 to 15; lines it
                // does not touch give an empty range and are skipped.
                const int from = std::max(start, line.textStart());
                const int to = std::min(end, line.textStart() + line.textLength());
                if (from >= to) {
                    continue;
                }
                const double left = line.cursorToX(from);
                const double right = line.cursorToX(to);
                const double baseline = rect.top() + line.y() + line.ascent();
                // The height comes from the fragment's font and not from the line, so the box
                // stays close to the text when the line height is large. It extends 2 pixels to
                // each side and 1 pixel above and below.
                painter.drawRoundedRect(QRectF(rect.left() + left - 2,
                                               baseline - metrics.ascent() - 1, right - left + 4,
                                               metrics.height() + 2),
                                        3, 3);
            }
        }
    }
    painter.restore();
}

bool RichTextBlock::event(QEvent* event)
{
    // An event that sheetlessView skips is reported as handled and does not reach QWidget.
    return sheetlessView::skips(event) || QWidget::event(event);
}

void RichTextBlock::paintEvent(QPaintEvent* event)
{
    // Layout and colours come first, because the painting below reads block positions and
    // m_appliedColors.
    layOutAt(width());
    applyTheme();
    QPainter painter(this);
    painter.translate(0, m_inset);
    // The painter is already moved down by the inset, so the clip moves up by it to be in document
    // coordinates.
    const QRect clip = event->rect().translated(0, -int(m_inset));
    // Later steps cover earlier ones: code boxes lie lowest, then the backgrounds of text
    // fragments, then the text and its selection.
    paintDecorations(painter, clip);
    paintBackgrounds(painter, clip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, m_appliedColors.text);
    if (m_selection.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = m_selection;
        selection.format.setBackground(palette().color(QPalette::Highlight));
        selection.format.setForeground(palette().color(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    painter.setClipRect(clip);
    m_document->documentLayout()->draw(&painter, context);
}

void RichTextBlock::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (isThemeChangeEvent(event)) {
        // A repaint is enough, since paintEvent applies the new theme.
        update();
    }
}

// ---- Mouse and keys ----

void RichTextBlock::updateHoverCursor(const QPointF& point)
{
    const bool tappable = !linkAt(point).isEmpty() || imageIndexAt(point).has_value();
    setCursor(tappable ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void RichTextBlock::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const QPointF point = event->position();
    m_pressed = true;
    m_dragging = false;
    m_pressPosition = point.toPoint();
    // What lies under the press is remembered, so that the release can check that it ends on the
    // same link or image.
    m_pressedLink = linkAt(point);
    m_pressedImage = imageIndexAt(point);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A press soon after a double click is a third click and selects the paragraph. With an
    // interval of 400 ms a press after 250 ms does so and one after 450 ms is a plain click.
    // Resetting the time to -1 lets each double click serve for one such press only.
    if (m_lastDoubleClickMs >= 0 &&
        now - m_lastDoubleClickMs < QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
        m_lastDoubleClickMs = -1;
        selectUnit(positionAt(point), QTextCursor::BlockUnderCursor);
        return;
    }
    const int position = positionAt(point);
    // With Shift the old anchor stays and the selection grows or shrinks to the clicked position.
    if (event->modifiers() & Qt::ShiftModifier) {
        setSelection(m_selection.anchor(), position);
        return;
    }
    // A group clears every block but this one on the signal; moving the cursor then collapses this
    // block's own range and sets the anchor for a drag.
    Q_EMIT selectionStarted();
    m_selection.setPosition(position);
    update();
    Q_EMIT selectionChanged();
}

void RichTextBlock::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        updateHoverCursor(point);
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Below the drag distance a press still counts as a click, so a slightly shaky hand can open a
    // link. With a distance of 10, a move by 3 and 4 adds up to 7 and is ignored, while 6 and 4
    // starts a drag.
    if (!m_dragging && (point.toPoint() - m_pressPosition).manhattanLength() >=
                           QApplication::startDragDistance()) {
        m_dragging = true;
    }
    if (m_dragging) {
        // The own range is set before the signal, because the group reads this block's anchor and
        // leaves the range alone while the pointer stays in this block.
        setSelection(m_selection.anchor(), positionAt(point));
        Q_EMIT selectionDragged(event->globalPosition().toPoint());
    }
}

void RichTextBlock::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const bool wasDrag = m_dragging;
    m_pressed = false;
    m_dragging = false;
    // A drag, or a press that left text selected, is not a click and activates nothing.
    if (wasDrag || m_selection.hasSelection()) {
        return;
    }
    const QPointF point = event->position();
    if (!m_pressedLink.isEmpty() && linkAt(point) == m_pressedLink) {
        // The local copy stays valid if a slot causes m_pressedLink to change while the signal is
        // being delivered.
        const QString link = m_pressedLink;
        Q_EMIT linkActivated(link);
    } else if (m_pressedImage && imageIndexAt(point) == m_pressedImage) {
        Q_EMIT imageActivated(*m_pressedImage);
    }
}

void RichTextBlock::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    m_pressed = true;
    m_dragging = true; // a double click never activates a link
    // Lets mousePressEvent recognise a third click.
    m_lastDoubleClickMs = QDateTime::currentMSecsSinceEpoch();
    selectUnit(positionAt(event->position()), QTextCursor::WordUnderCursor);
}

void RichTextBlock::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        copy();
        event->accept();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RichTextBlock::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("post-text-menu"));
    // popup returns at once, so the menu lives on the heap and deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Uses the same scope as copy(): in a group, a selection in another block also enables the
    // action.
    const bool selection = m_group ? m_group->hasSelection() : hasSelection();
    QAction* copyAction = menu->addAction(QStringLiteral("复制"));
    copyAction->setObjectName(QStringLiteral("post-text-copy"));
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(selection);
    connect(copyAction, &QAction::triggered, this, [this] { copy(); });
    QAction* allAction = menu->addAction(QStringLiteral("全选"));
    allAction->setObjectName(QStringLiteral("post-text-select-all"));
    allAction->setShortcut(QKeySequence::SelectAll);
    connect(allAction, &QAction::triggered, this, [this] { selectAll(); });
    menu->popup(event->globalPos());
    event->accept();
}
