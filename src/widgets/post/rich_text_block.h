#pragma once

#include "models/post/post_text_style.h"

#include <QPointer>
#include <QTextCursor>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <utility>

struct DecodedImage;

class PostInlineImageHandler;
class PostTextSelection;
class QTextBlock;
class QTextDocument;

// One run of post text: paints its document (with the quote rules, list markers, code
// backgrounds and horizontal rules the document marks), wraps to its width (height for width,
// cached per width), and lets the reader select and copy text (mouse, double click for a
// word, triple click for a paragraph, Ctrl+C, Ctrl+A and a context menu). Links show a
// pointing hand and are activated by a click that did not select; inline images with a
// gallery position are activated the same way. Colours follow the theme; pictures of inline
// images are handed in by the owner, which loads them.
class RichTextBlock final : public QWidget {
    Q_OBJECT

public:
    // builtWith: the colours the document's themed ranges carry now.
    RichTextBlock(std::unique_ptr<QTextDocument> document, const PostTextColors& builtWith,
                  QWidget* parent = nullptr);
    ~RichTextBlock() override;

    QTextDocument* document() const { return m_document.get(); }
    // Default text colour; the theme's text colour when invalid.
    void setTextColor(const QColor& color);
    // Links in this colour instead of the theme's; invalid: the theme's.
    void setLinkColor(const QColor& color);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Whether the height at this width is known without laying the text out.
    bool knowsHeightFor(int width) const;
    // The height the text will about take at this width, guessed from its length without
    // laying it out.
    int estimatedHeight(int width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Selection, in document positions.
    bool hasSelection() const;
    int selectionAnchor() const { return m_selection.anchor(); }
    int selectionStart() const;
    int selectionEnd() const;
    void setSelection(int anchor, int position);
    // Within the group when there is one.
    void selectAll();
    void clearSelection();
    // The last position of the document.
    int endPosition() const;
    // The selected text as a reader expects it: paragraphs on lines of their own, table cells
    // separated by tabs, list markers kept, inline images as their alt text.
    QString selectedText() const;
    void copy() const;
    // The document position nearest to a point of this widget.
    int positionAt(const QPointF& point) const;
    // Link address under a point, if any.
    QString linkAt(const QPointF& point) const;
    // The document is drawn this far down: lines get their extra height below the text, so
    // half of it moves above, as in a browser.
    double contentInset() const { return m_inset; }

    // Selection, copy and select all then span every block of the group.
    void setSelectionGroup(PostTextSelection* group);
    PostTextSelection* selectionGroup() const;

    // Inline images by name; the block keeps their boxes whatever they hold.
    void setInlineImage(const QString& name, std::shared_ptr<const DecodedImage> image);
    void setInlineImageFailed(const QString& name);
    // Lets the picture go; the placeholder shows again.
    void releaseInlineImage(const QString& name);
    bool hasInlineImage(const QString& name) const;
    // The top and bottom, in this widget, of the line holding the character at a document
    // position, once the text is laid out at the widget's width; none before (asking lays
    // nothing out).
    std::optional<std::pair<int, int>> laidOutLineExtent(int position) const;

Q_SIGNALS:
    void linkActivated(const QString& href);
    void imageActivated(int galleryIndex);
    // The reader started a new selection here (others may drop theirs).
    void selectionStarted();
    // A drag that started here moved to a point (global coordinates).
    void selectionDragged(const QPoint& globalPosition);
    void selectionChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct CachedHeight {
        int width = -1;
        int height = 0;
    };

    void layOutAt(int width) const;
    void applyTheme();
    void recolorDocument(const PostTextColors& colors);
    void paintDecorations(QPainter& painter, const QRect& clip);
    void paintBackgrounds(QPainter& painter, const QRect& clip);
    void paintMarker(QPainter& painter, const QTextBlock& block, const QRectF& rect);
    std::optional<int> imageIndexAt(const QPointF& point) const;
    void updateHoverCursor(const QPointF& point);
    void selectUnit(int position, QTextCursor::SelectionType unit);

    std::unique_ptr<QTextDocument> m_document;
    PostInlineImageHandler* m_images;
    QPointer<PostTextSelection> m_group;
    PostTextColors m_appliedColors;
    QColor m_textColor;
    QColor m_linkColor;
    mutable std::array<CachedHeight, 3> m_heights;
    mutable int m_nextHeightSlot = 0;
    mutable int m_layoutWidth = -1;
    // Blocks with something painted beside the text, in document order.
    QList<int> m_decoratedBlocks;
    // Blocks with text on a background of its own (inline code, highlights).
    QList<int> m_backgroundBlocks;
    double m_inset = 0;

    QTextCursor m_selection;
    QPoint m_pressPosition;
    QString m_pressedLink;
    std::optional<int> m_pressedImage;
    bool m_pressed = false;
    bool m_dragging = false;
    qint64 m_lastDoubleClickMs = -1;
};
