#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class RichTextBlock;

// One selection over the text blocks of a post, in document order: a drag that starts in one
// block and moves over later (or earlier) blocks selects the rest of the first, the blocks in
// between and the start of the last, as a browser does. Copy and select all act on the whole
// post.
class PostTextSelection final : public QObject {
    Q_OBJECT

public:
    explicit PostTextSelection(QObject* parent = nullptr);

    // Blocks join in document order.
    void addBlock(RichTextBlock* block);
    void removeBlock(RichTextBlock* block);
    QList<RichTextBlock*> blocks() const;

    bool hasSelection() const;
    // The selected text of every block, in order, one block per line.
    QString selectedText() const;
    void selectAll();
    void clearSelection(const RichTextBlock* except = nullptr);

private:
    void dragFrom(RichTextBlock* origin, const QPoint& globalPosition);
    // The visible block a point belongs to: the one under it, else the last one above it.
    RichTextBlock* blockAt(const QPoint& globalPosition) const;

    QList<QPointer<RichTextBlock>> m_blocks;
};
