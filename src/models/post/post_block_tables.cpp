/*
 * Turns HTML tables into QTextTable grids, or lets their cells run on as lines of text where a
 * grid is not allowed or does not fit. enterTable plans the grid and inserts it empty; enterRow
 * and enterCell then steer the text cursor to the place planned for each node, and leaveTable
 * takes it past the table. Every open table has an entry on m_tables, with or without a grid, so
 * enterTable and leaveTable must pair up. All tables of a session draw on one budget,
 * m_gridCellsLeft.
 */
#include "models/post/post_block_build_session.h"

#include "models/post/post_inline_style.h"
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

void PostBlockBuildSession::enterTable(Frame& frame)
{
    closeBlock();
    frame.flags |= tableFrame;
    sink().pendingGap = std::max(sink().pendingGap, em::sectionGap * m_base);
    TableState state;
    QList<const HtmlNode*> rows;
    // Rows come from the table's own children and those of its sections, in document order, so the
    // rows of a table nested in a cell are not mixed in.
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
    // m_tables does not hold this table yet: with a depth limit of 1, an outer table sees size 0
    // and may have a grid, while one inside it sees 1 and may not. An outer table without a grid
    // counts too.
    const bool grid = !inPre() && m_tables.size() < std::size_t(m_limits.maxTableDepth) &&
                      !rows.isEmpty() && !m_stopped;
    if (grid) {
        layOutGrid(state, rows);
    }
    // Captions are written before the table is inserted, so they stand above it. Without planned
    // cells the list is cleared, so the captions kept in the state are just those already written
    // here.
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

// Plans the grid without touching the document: cells are first placed in HTML columns with their
// spans, then columns are merged and rows dropped to fit the budget. The result is the cell
// rectangles in state.cells (x is the column, y the row) and the size in m_pendingGrid.
void PostBlockBuildSession::layOutGrid(TableState& state, const QList<const HtmlNode*>& rows)
{
    const int maxColumns = std::max(1, m_limits.maxTableColumns);
    std::vector<std::vector<bool>> taken;
    std::vector<std::pair<const HtmlNode*, QRect>> placed;
    int rowCount = 0;
    for (const HtmlNode* row : rows) {
        QList<const HtmlNode*> cells;
        for (const auto& child : row->children()) {
            if (child->isElement(u"td") || child->isElement(u"th")) {
                cells.append(child.get());
            }
        }
        // Stops before a row whose cells would overrun the budget: with 120 left and 118 placed, a
        // row of three ends the plan.
        if (qsizetype(placed.size()) + cells.size() > m_gridCellsLeft) {
            break;
        }
        const int r = rowCount++;
        if (taken.size() <= std::size_t(r)) {
            taken.resize(std::size_t(r) + 1, std::vector<bool>(std::size_t(maxColumns)));
        }
        int c = 0;
        for (const HtmlNode* cell : std::as_const(cells)) {
            // Steps over places held by a rowspan from above: if the first cell of row 0 spans two
            // rows, the first cell of row 1 starts at column 1.
            while (c < maxColumns && taken[std::size_t(r)][std::size_t(c)]) {
                ++c;
            }
            // The remaining cells of the row get no rectangle, so enterCell treats them as off the
            // grid.
            if (c >= maxColumns) {
                break;
            }
            // A missing or unreadable span counts as 1, and a wide one stops at the last column:
            // colspan 100 at column 38 of 40 becomes 2.
            const int colspan =
                std::min(parseInteger(cell->attribute(u"colspan"), 1, maxColumns).value_or(1),
                         maxColumns - c);
            // A span ends with the table's last row: rowspan 5 in the second of three rows becomes
            // 2.
            const int rowspan =
                std::min(parseInteger(cell->attribute(u"rowspan"), 1, 1000).value_or(1),
                         int(rows.size()) - r);
            if (taken.size() < std::size_t(r + rowspan)) {
                taken.resize(std::size_t(r + rowspan), std::vector<bool>(std::size_t(maxColumns)));
            }
            for (int dr = 0; dr < rowspan; ++dr) {
                for (int dc = 0; dc < colspan; ++dc) {
                    taken[std::size_t(r + dr)][std::size_t(c + dc)] = true;
                }
            }
            placed.emplace_back(cell, QRect(c, r, colspan, rowspan));
            c += colspan;
        }
    }
    // Columns no cell edge separates become one: a cell spanning forty columns in a table of
    // one column is a single column, not forty for the layout to size. Rows go from the end
    // until the grid fits in what is left of the post's cells.
    std::vector<int> edges;
    // With 120 cells left, 10 columns and 15 rows need 150, so the rows drop to min(14, 120 / 10)
    // = 12. The edges are then gathered again, as the dropped rows may have held some of them.
    // Taking off at least one row each time makes the loop end.
    for (;;) {
        edges.clear();
        for (const auto& [cell, at] : placed) {
            if (at.top() < rowCount) {
                edges.push_back(at.left());
                edges.push_back(at.left() + at.width());
            }
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        const int columns = std::max(1, int(edges.size()) - 1);
        if (columns * rowCount <= m_gridCellsLeft) {
            break;
        }
        rowCount = std::min(rowCount - 1, m_gridCellsLeft / columns);
    }
    // Maps an HTML column edge to its merged column. With edges 0, 2 and 3, a cell from 2 to 3
    // lands in column 1 with width 1.
    const auto column = [&edges](int edge) {
        return int(std::lower_bound(edges.begin(), edges.end(), edge) - edges.begin());
    };
    for (const auto& [cell, at] : placed) {
        if (at.top() < rowCount) {
            const int left = column(at.left());
            state.cells.insert(cell, QRect(left, at.top(), column(at.left() + at.width()) - left,
                                           std::min(at.height(), rowCount - at.top())));
        }
    }
    const int columns = std::max(0, int(edges.size()) - 1);
    if (!state.cells.isEmpty()) {
        m_gridCellsLeft -= columns * rowCount;
    }
    m_pendingGrid = QSize(columns, rowCount);
}

void PostBlockBuildSession::appendCaption(const HtmlNode& caption)
{
    Container container;
    container.alignment = Qt::AlignHCenter;
    m_containers.push_back(container);
    appendText(caption.textContent());
    closeBlock();
    m_containers.pop_back();
}

// Inserts the planned grid, charging one character for each of its cells. If a limit refuses it,
// the planned cells are cleared and the table's text is written without a grid.
void PostBlockBuildSession::insertGrid(TableState& state)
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
    // The waiting gap becomes the table's top margin and is then reset, so that it is not applied
    // a second time.
    format.setTopMargin(sink().pendingGap);
    format.setProperty(postText::themedTable, true);
    sink().pendingGap = 0;
    state.table = r.cursor.insertTable(grid.height(), grid.width(), format);
    // Spans are merged while the cells are still empty, so no text is moved. mergeCells takes row
    // before column, hence y before x.
    for (const QRect& at : std::as_const(state.cells)) {
        if (at.width() > 1 || at.height() > 1) {
            state.table->mergeCells(at.y(), at.x(), at.height(), at.width());
        }
    }
    r.hasContent = true;
}

// Makes sure there is a run with an empty block for the table to go in. It fails just when a new
// run is needed and the block limit is used up.
bool PostBlockBuildSession::ensureRunForTable()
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

// A row counts as on the grid if at least one of its cells was planned. The first row that is not
// moves the cursor past the table, and from then on enterCell writes the table's remaining cells
// as text.
void PostBlockBuildSession::enterRow(Frame& frame)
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

void PostBlockBuildSession::enterCell(Frame& frame)
{
    TableState* state = m_tables.empty() ? nullptr : &m_tables.back();
    // The default iterator is just a filler: the tests below stop at the missing table or the
    // moved cursor before comparing it.
    const auto at = state && state->table && !state->cursorAfterTable
                        ? state->cells.constFind(frame.node)
                        : QHash<const HtmlNode*, QRect>::const_iterator();
    if (!state || !state->table || state->cursorAfterTable || at == state->cells.constEnd()) {
        // A cell off the grid: its text follows the row's earlier cells on one line.
        if (run().blockOpen && run().hasContent) {
            insertInline(QStringLiteral("\t"), false);
        }
        pushFormat(frame, Role::tableCell);
        return;
    }
    // The open block is closed while the cursor is still in it. The new cell already has an empty
    // block, so that one is filled, and a gap left from earlier content is dropped.
    closeBlock();
    QTextTableCell cell = state->table->cellAt(at->y(), at->x());
    Run& r = run();
    r.cursor = cell.firstCursorPosition();
    r.reuseBlock = true;
    r.inCellStart = true;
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
    // An alignment in the style attribute wins over the align attribute.
    if (frame.node->hasAttribute(u"style")) {
        if (const auto align = parsePostInlineStyle(frame.node->attribute(u"style")).alignment) {
            container.alignment = align;
        }
    }
    m_containers.push_back(container);
    frame.flags |= pushedContainer | gridCellFrame;
    ++m_gridCellDepth;
    pushFormat(frame, Role::tableCell);
}

// The last cursor position is inside the last cell, and the next block is the one Qt keeps after a
// table. That block is reused, so no blank line is added. Callers check that there is a table and
// that the cursor has not moved yet.
void PostBlockBuildSession::moveAfterTable(TableState& state)
{
    closeBlock();
    Run& r = run();
    r.cursor = state.table->lastCursorPosition();
    r.cursor.movePosition(QTextCursor::NextBlock);
    r.reuseBlock = true;
    r.inCellStart = false;
    r.blockOpen = false;
    r.endsAfterTable = true;
    state.cursorAfterTable = true;
}

void PostBlockBuildSession::leaveTable()
{
    TableState state = std::move(m_tables.back());
    m_tables.pop_back();
    if (state.table && !state.cursorAfterTable) {
        moveAfterTable(state);
    }
    closeBlock();
    // Gaps do not add up: the larger of the waiting gap and the section gap is kept.
    sink().pendingGap = std::max(sink().pendingGap, em::sectionGap * m_base);
}

} // namespace postBlockBuild
