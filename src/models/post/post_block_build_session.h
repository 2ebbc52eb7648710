#pragma once

// The inside of PostBlockBuilder, shared by the files that implement it.

#include "models/post/post_block_builder.h"
#include "models/post/post_text_colors.h"
#include "models/post/post_text_format.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <optional>
#include <vector>

class HtmlNode;
class QTextBlock;
class QTextTable;

namespace postBlockBuild {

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

const QHash<QString, Role>& roleTable();

Role roleOf(const HtmlNode& element);

bool isBlockRole(Role role);

bool isCollapsibleSpace(QChar c);

// The leading number of an attribute such as width="640" or width="640px".
std::optional<double> leadingNumber(const QString& text);

std::optional<QSizeF> declaredSize(const HtmlNode& img);

std::optional<int> parseInteger(const QString& text, int min, int max);

std::optional<Qt::Alignment> alignAttribute(const HtmlNode& element);

QString embedAddress(const HtmlNode& element);

PostLinkCardContent::Origin embedOrigin(const QString& tag);

QString embedTitle(PostLinkCardContent::Origin origin);

double headingScale(int level);

// <font size="1".."7">, relative sizes included.
std::optional<double> fontTagScale(const QString& size);

QList<double> quoteRulesOf(const QTextBlock& block);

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

// A run of text is laid out as one document, and a document is laid out whole: past this many
// characters (about a screenful) the next paragraph starts a document of its own, so that each
// lays out within a frame and the documents below the fold can wait.
constexpr qsizetype kChunkCharacters = 2'000;
// A paragraph longer than this is continued in a document of its own.
constexpr qsizetype kMaxChunkCharacters = 2 * kChunkCharacters;
// Qt looks for a line break by reading on to the end of the word, so each line of a word far
// wider than the view costs the rest of the word. An unbroken run (no space, no ideograph)
// gets a zero-width space after every this many characters.
constexpr qsizetype kMaxUnbrokenRun = 200;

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
    // The cursor's block is a table cell's first: its character carries the cell's format.
    bool inCellStart = false;
    // Characters since the last place where a line may break.
    qsizetype unbroken = 0;
};

struct Sink {
    std::vector<PostBlock> blocks;
    Run run;
    std::size_t containerBase = 0;
    double pendingGap = 0;
    bool atStart = true;
};

struct TableState {
    QTextTable* table = nullptr;         // null: rows show as lines of text
    QHash<const HtmlNode*, QRect> cells; // column, row and spans on the grid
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

// One build: the walk over the tree and everything it keeps on the way.
class PostBlockBuildSession {
public:
    PostBlockBuildSession(const PostTextStyle& style, const PostElementHook& hook,
                          const PostBlockBuilderLimits& limits)
        : m_style(style)
        , m_hook(hook)
        , m_limits(limits)
        , m_base(std::max(1.0, style.fontPixelSize))
        , m_gridCellsLeft(std::max(0, limits.maxGridCells))
    {
        m_formats.emplace_back();
        m_pixelSizes.push_back(m_base);
        m_sinks.emplace_back();
    }

    PostBlockBuildResult run(const HtmlNode& root, bool htmlWasCut);

private:
    // ---- The walk ----

    void walk(const HtmlNode& root);

    // Starts an element; false when its children are not visited.
    bool enter(Frame& frame);

    void leave(const Frame& frame);

    // ---- Formats ----

    const QTextCharFormat& format() const { return m_formats.back(); }

    bool inPre() const;

    void setPixelSize(QTextCharFormat& format, double& pixels, double wanted);

    void setMonospace(QTextCharFormat& format);

    void setForeground(QTextCharFormat& format, postText::ColorRole role);

    void setAuthorForeground(QTextCharFormat& format, const QColor& color);

    void setAuthorBackground(QTextCharFormat& format, const QColor& color);

    void pushFormat(Frame& frame, Role role);

    // ---- Containers and block formats ----

    Sink& sink() { return m_sinks.back(); }
    Run& run() { return m_sinks.back().run; }

    std::size_t containerBase() const;

    struct Indentation {
        bool inCell = false;
        double indent = 0;
        QList<double> rules;
        std::optional<Qt::Alignment> alignment;
        bool pre = false;
        int headingLevel = 0;
        Container* pendingItem = nullptr;
    };

    Indentation indentation();

    // The marker of the list item that the next block starts; later items are not pending.
    QString takeMarker(Indentation& indentation);

    // The line spacing of the text font at a size.
    double naturalLineHeight(double pixels);

    QTextBlockFormat blockFormat();

    PostBlockPlacement placementHere();

    void enterBlock(Frame& frame, Role role);

    QString listItemMarker(const HtmlNode& item);

    // ---- Text runs ----

    void startRun(Sink& s);

    bool spendBlock();

    bool spendCharacters(qsizetype count);

    void stop();

    // Makes sure a block takes inline content; false when the limits forbid.
    bool ensureBlock();

    void closeBlock();

    // Inserts text that is already collapsed (or preformatted).
    void insertInline(QString text, bool endsWithCollapsedSpace);

    // Inserts text into the open block, with a break opportunity in every unbroken run that
    // grows too long.
    void insertWrappable(const QString& text);

    // Whether the text that follows goes to a document of its own: the run has grown past the
    // size that lays out within a frame, and it may end here (no table is being built).
    bool runIsFull(qsizetype extra) const;

    void appendText(const QString& text);

    void appendPreformatted(const QString& text);

    void lineBreak();

    void horizontalRule();

    void flushRun(Sink& s);

    // ---- Blocks of their own ----

    bool canPlaceBlocks() const { return m_gridCellDepth == 0; }

    void placeBlock(PostBlockContent content);

    void placeClaimedBlock(PostBlockContent content);

    void appendLink(const QString& text, const QString& href);

    void image(const HtmlNode& img);

    void inlineImage(const HtmlNode& img, const QString& source, std::optional<int> galleryIndex);

    void embed(const HtmlNode& element);

    // ---- Details ----

    void enterDetails(Frame& frame);

    void enterSummary(Frame& frame);

    void leaveSummary();

    void leaveDetails();

    // ---- Tables ----

    void enterTable(Frame& frame);

    // Places the cells on a grid, spans included, within the limits; cells of rows beyond
    // the limits stay off the grid and show as lines of text after the table.
    void layOutGrid(TableState& state, const QList<const HtmlNode*>& rows);

    void appendCaption(const HtmlNode& caption);

    void insertGrid(TableState& state);

    // The cursor of the current run, on an empty block where a table can go.
    bool ensureRunForTable();

    void enterRow(Frame& frame);

    void enterCell(Frame& frame);

    void moveAfterTable(TableState& state);

    void leaveTable();

    // ---- The end ----

    void appendTruncationNotice();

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
    int m_gridCellsLeft;
    int m_blockCount = 0;
    qsizetype m_characters = 0;
    bool m_stopped = false;
    bool m_truncated = false;
};

} // namespace postBlockBuild
