/*
 * Joins the selections of several text blocks into one. It stores no selection itself: each block
 * holds its own range, and the queries read the blocks in the order they were added. The blocks'
 * signals drive it: a started selection clears the other blocks, and a drag sets the range of each
 * block again from the pointer's position.
 */
#include "widgets/post/post_text_selection.h"

#include "widgets/post/rich_text_block.h"

#include <QStringList>

PostTextSelection::PostTextSelection(QObject* parent)
    : QObject(parent)
{}

void PostTextSelection::addBlock(RichTextBlock* block)
{
    m_blocks.append(block);
    block->setSelectionGroup(this);
    connect(block, &RichTextBlock::selectionStarted, this,
            [this, block] { clearSelection(block); });
    connect(block, &RichTextBlock::selectionDragged, this,
            [this, block](const QPoint& globalPosition) { dragFrom(block, globalPosition); });
}

void PostTextSelection::removeBlock(RichTextBlock* block)
{
    // Also drops entries whose block is already gone.
    m_blocks.removeIf([block](const QPointer<RichTextBlock>& b) { return !b || b == block; });
}

QList<RichTextBlock*> PostTextSelection::blocks() const
{
    QList<RichTextBlock*> blocks;
    for (const QPointer<RichTextBlock>& block : m_blocks) {
        if (block) {
            blocks.append(block);
        }
    }
    return blocks;
}

bool PostTextSelection::hasSelection() const
{
    for (const RichTextBlock* block : blocks()) {
        if (block->hasSelection()) {
            return true;
        }
    }
    return false;
}

QString PostTextSelection::selectedText() const
{
    QStringList parts;
    for (const RichTextBlock* block : blocks()) {
        if (block->hasSelection()) {
            parts.append(block->selectedText());
        }
    }
    return parts.join(u'\n');
}

void PostTextSelection::selectAll()
{
    for (RichTextBlock* block : blocks()) {
        if (block->isVisible()) {
            block->setSelection(0, block->endPosition());
        }
    }
}

void PostTextSelection::clearSelection(const RichTextBlock* except)
{
    for (RichTextBlock* block : blocks()) {
        if (block != except) {
            block->clearSelection();
        }
    }
}

RichTextBlock* PostTextSelection::blockAt(const QPoint& globalPosition) const
{
    // This relies on the blocks running from top to bottom. With blocks at 0 to 100 and 120 to
    // 200, a point at 110 belongs to the first; a point above them all gives null, and dragFrom
    // then stays with the origin.
    RichTextBlock* above = nullptr;
    for (RichTextBlock* block : blocks()) {
        if (!block->isVisible()) {
            continue;
        }
        const QPoint local = block->mapFromGlobal(globalPosition);
        if (block->rect().contains(local)) {
            return block;
        }
        if (local.y() >= 0) {
            above = block;
        }
    }
    return above;
}

void PostTextSelection::dragFrom(RichTextBlock* origin, const QPoint& globalPosition)
{
    const QList<RichTextBlock*> all = blocks();
    const qsizetype from = all.indexOf(origin);
    RichTextBlock* target = blockAt(globalPosition);
    const qsizetype to = target ? all.indexOf(target) : from;
    if (from < 0 || to < 0) {
        return;
    }
    auto hit = [&](RichTextBlock* block) {
        const QPoint local = block->mapFromGlobal(globalPosition);
        if (local.y() < 0) {
            return 0;
        }
        if (local.y() >= block->height()) {
            return block->endPosition();
        }
        return block->positionAt(local);
    };
    for (qsizetype i = 0; i < all.size(); ++i) {
        RichTextBlock* block = all[i];
        const qsizetype low = std::min(from, to);
        const qsizetype high = std::max(from, to);
        if (i < low || i > high || (from == to && i != from)) {
            block->clearSelection();
        } else if (i == from) {
            // In a drag within one block nothing is done here, because the block set its own range
            // before it sent the signal. In a drag from block 1 to block 3, block 1 is selected
            // from its anchor to its end, block 2 whole, and block 3 from 0 to the pointer.
            // Dragging upwards mirrors this.
            if (from != to) {
                block->setSelection(block->selectionAnchor(), to > from ? block->endPosition() : 0);
            }
        } else if (i == to) {
            block->setSelection(to > from ? 0 : block->endPosition(), hit(block));
        } else {
            block->setSelection(0, block->endPosition());
        }
    }
}
