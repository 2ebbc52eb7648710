/*
 * An editor view over the controller's document: typing, deleting, formatting, pasting and caret
 * moves are turned into controller calls instead of QTextEdit's own edits. The selection travels
 * both ways, with followController() copying it into the view and pushSelection() reporting the
 * view's, which does nothing while m_following is set. Text being composed by an input method
 * lives only in a block's layout until it is committed. The widget grows to the height of its
 * document, and the enclosing scroll area is asked, one event loop turn later, to show the caret.
 */
#include "widgets/composer/composer_text_edit.h"

#include "theme/pelorand_theme_context.h"
#include "utils/json.h"
#include "viewModels/composer/composer_delta_clipboard.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/composer_document_format.h"
#include "widgets/composer/embeds/embed_host.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kComposerCaretMargin = 24;
constexpr int kQuoteRuleWidth = 3;

// Tells whether a key press carries text to insert. handleEditKey() asks this last, after Return,
// Backspace and Delete have had their own branches.
bool isTypedText(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty()) {
        return false;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Ctrl+Alt is AltGr on some systems; Ctrl or Meta alone is a shortcut.
    const bool shortcut =
        (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) && !(modifiers & Qt::AltModifier);
    if (shortcut) {
        return false;
    }
    for (const QChar c : text) {
        // One control character rejects the whole text, as with Escape, which arrives as U+001B.
        // Tab is a control character too, but is let through.
        if (c.category() == QChar::Other_Control && c != u'\t') {
            return false;
        }
    }
    return true;
}

// The enclosing scroll area whose content holds the widget, if any.
QScrollArea* composerScrollArea(const QWidget* widget)
{
    // Walks up to the nearest match. An area counts only when the widget lies inside its scrolled
    // content, not when it is some other child of the area.
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(parent);
        if (area && area->widget() && area->widget()->isAncestorOf(widget)) {
            return area;
        }
    }
    return nullptr;
}

} // namespace

ComposerTextEdit::ComposerTextEdit(ComposerDocumentController* controller, QWidget* parent)
    : QTextEdit(parent)
    , m_controller(controller)
{
    setFrameShape(QFrame::NoFrame);
    // updateHeight() makes the editor as tall as its text, so scrolling is left to the enclosing
    // area.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    // The editor's box draws the outline and keeps the spacing; the application's field look
    // would draw a second outline and pad the text further. A style sheet of its own would
    // also reach the cards inside and take the colours of their labels.
    setProperty("embedded", true);
    // Comes before the connections and first updates below, which read this document and its
    // layout.
    setDocument(controller->document());
    m_host = new EmbedHost(this, controller);
    // Remembered because updateCaretLook() sets the cursor width to 0 beside a block embed and
    // needs the normal width to go back to.
    m_textCaretWidth = cursorWidth();
    connect(this, &QTextEdit::cursorPositionChanged, this, &ComposerTextEdit::updateCaretLook);

    connect(controller, &ChangeNotifier::changed, this, &ComposerTextEdit::followController);
    connect(controller->document(), &QTextDocument::contentsChanged, this,
            &ComposerTextEdit::updateEmptiness);
    connect(controller->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &ComposerTextEdit::updateHeight);
    // The signals connected above report later changes only, so the state of a document that
    // already has content is read once by hand.
    updateEmptiness();
    updateHeight();
    followController();
}

ComposerTextEdit::~ComposerTextEdit()
{
    // Composing text was written into a block layout of the controller's document, so it is taken
    // out before this view goes.
    clearPreedit();
    // The views go while the viewport that holds them is still whole.
    delete m_host;
    m_host = nullptr;
}

// --- Following the controller --------------------------------------------------------------

void ComposerTextEdit::followController()
{
    if (!m_controller) {
        return;
    }
    const ComposerSelection selection = m_controller->selection();
    if (!selection.isValid()) {
        return;
    }
    QTextCursor cursor = textCursor();
    // characterCount() includes the closing paragraph separator, so "abc" counts 4 and its last
    // caret position is 3. A controller offset of 9 would be clamped to 3, as QTextCursor does not
    // accept positions outside the document.
    const int last = document()->characterCount() - 1;
    const int anchor = int(std::clamp<qsizetype>(selection.base, 0, last));
    const int position = int(std::clamp<qsizetype>(selection.extent, 0, last));
    if (cursor.anchor() != anchor || cursor.position() != position) {
        // The anchor is set first and the position is then moved away from it, which keeps the
        // direction: a selection made backwards from 5 to 2 stays one with its caret at 2.
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        m_following = true;
        setTextCursor(cursor);
        m_following = false;
    }
    // Every edit and caret move shows the caret, also one that leaves it where it was (an
    // undo that ends at the caret, a line that grew around it).
    scheduleCaretVisible();
}

void ComposerTextEdit::scheduleCaretVisible()
{
    // Several requests within one turn share a single timer.
    if (m_caretVisiblePending) {
        return;
    }
    // Once the page has taken the editor's new height: the scroll area can show the caret only
    // within it.
    m_caretVisiblePending = true;
    QTimer::singleShot(0, this, [this] {
        // Lowered before the call: keepCaretVisible() delivers layout events, and a height change
        // during them can then schedule another pass.
        m_caretVisiblePending = false;
        keepCaretVisible();
    });
}

void ComposerTextEdit::pushSelection(int before)
{
    // The argument is the caret position before the event, or -1 when it is not known, which
    // counts as a move forward.
    if (!m_controller || m_following) {
        return;
    }
    const QTextCursor cursor = textCursor();
    const ComposerSelection now = m_controller->selection();
    // Both sides agree already, so the controller is not told of a change that did not happen.
    if (now.base == cursor.anchor() && now.extent == cursor.position()) {
        return;
    }
    if (cursor.anchor() == cursor.position() && now.isValid()) {
        // A caret that lands on a block embed's line moves on in the direction it went.
        m_controller->moveCaretTo(cursor.position(), before < 0 || cursor.position() >= before);
        return;
    }
    // A range is handed over as it is, anchor first, without the stepping that a lone caret gets.
    m_controller->setSelection({cursor.anchor(), cursor.position()});
}

void ComposerTextEdit::keepCaretVisible()
{
    // An editor without the focus must not scroll the page when its document or selection changes.
    if (!hasFocus()) {
        return;
    }
    QScrollArea* area = composerScrollArea(this);
    if (!area) {
        return;
    }
    // The page takes the editor's height first, so that the area reaches the caret.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect caret = cursorRect();
    // The caret is given in the editor's viewport, while ensureVisible() expects the coordinates
    // of the scrolled content.
    const QPoint centre = viewport()->mapTo(area->widget(), caret.center());
    // The margin is counted from the caret's centre, so half its height is added: a caret 20 tall
    // gets 10 + 24 = 34 above and below the centre, which shows it whole with 24 to spare.
    area->ensureVisible(centre.x(), centre.y(), kComposerCaretMargin,
                        caret.height() / 2 + kComposerCaretMargin);
}

// --- Size and placeholder ------------------------------------------------------------------

void ComposerTextEdit::setMinimumContentHeight(int height)
{
    m_minimumContentHeight = height;
    updateHeight();
}

void ComposerTextEdit::updateHeight()
{
    const QMargins margins = contentsMargins();
    // Rounded up so that a fraction does not cut the last line: a document 100.2 high needs 101.
    // Margins and both frame edges come on top.
    const int content = int(std::ceil(document()->documentLayout()->documentSize().height())) +
                        margins.top() + margins.bottom() + 2 * frameWidth();
    const int height = std::max(m_minimumContentHeight, content);
    // The second test catches a widget that happens to have the right height but has not been
    // fixed to it yet.
    if (height != this->height() || minimumHeight() != height) {
        // A caret the reader has scrolled away from stays where it is: cards built or grown
        // elsewhere do not take the page back to it.
        const bool caretShown = isCaretShown();
        setFixedHeight(height);
        Q_EMIT contentHeightChanged(height);
        // Once the page has taken the new height, the caret is where the area can show it.
        if (caretShown) {
            scheduleCaretVisible();
        }
    }
}

bool ComposerTextEdit::isCaretShown() const
{
    const QScrollArea* area = composerScrollArea(this);
    // Without a scroll area there is nothing to scroll the caret out of, so it counts as shown.
    if (!area) {
        return true;
    }
    const QRect caret(viewport()->mapTo(area->viewport(), cursorRect().topLeft()),
                      cursorRect().size());
    // A caret that is only partly in view counts as shown.
    return area->viewport()->rect().intersects(caret);
}

void ComposerTextEdit::setPlaceholder(const QString& text)
{
    m_placeholder = text;
    viewport()->update();
}

bool ComposerTextEdit::isShowingPlaceholder() const
{
    // The composing text is not part of the document, so m_meaningfullyEmpty may still be true
    // while it is on screen; the check on m_preedit keeps the placeholder from being drawn over
    // it.
    return m_meaningfullyEmpty && m_preedit.isEmpty() && !m_placeholder.isEmpty();
}

void ComposerTextEdit::updateEmptiness()
{
    bool empty = true;
    for (QTextBlock block = document()->begin(); empty && block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (const QChar c : text) {
            // Blank lines and spaces alone still count as empty. The first other character ends
            // both loops.
            if (!c.isSpace()) {
                empty = false;
                break;
            }
        }
    }
    // This runs on every change of the contents, so a repaint is asked for only when the answer
    // flips.
    if (empty != m_meaningfullyEmpty) {
        m_meaningfullyEmpty = empty;
        viewport()->update();
    }
}

std::optional<QRect> ComposerTextEdit::blockEmbedCaretRect() const
{
    // The line of a block embed is as tall as its card: the caret beside it is drawn as tall
    // as a line of text, at the card's top before it and at its bottom after it.
    if (!m_controller || textCursor().hasSelection()) {
        return std::nullopt;
    }
    const QTextBlock block = textCursor().block();
    // A block's length includes its separator, so 2 means exactly one character, the only length a
    // line holding just an embed can have. Other lines are ruled out before the controller is
    // asked.
    if (block.length() != 2) {
        return std::nullopt;
    }
    const std::optional<ComposerEmbed> embed = m_controller->embedAt(block.position());
    if (!embed || !embed->isBlock) {
        return std::nullopt;
    }
    const QRect line = cursorRect();
    const int height = std::min(line.height(), QFontMetrics(font()).height());
    // For a block that starts at 10, the caret is before the embed at 10 and after it at 11.
    const bool before = textCursor().position() == block.position();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. For a line with top 100
    // and height 200, bottom() is 299; a caret 20 tall after the card starts at 299 + 1 - 20 = 280
    // and ends on row 299.
    return QRect(line.left(), before ? line.top() : line.bottom() + 1 - height,
                 std::max(line.width(), 1), height);
}

void ComposerTextEdit::updateCaretLook()
{
    const bool besideBlock = blockEmbedCaretRect().has_value();
    // A width of 0 hides QTextEdit's own caret, which would be as tall as the card; paintEvent()
    // draws the short one in its place.
    const int width = besideBlock ? 0 : m_textCaretWidth;
    if (cursorWidth() != width) {
        setCursorWidth(width);
    }
    // Asked for even when the width stays the same: a caret going from one side of an embed to the
    // other has width 0 at both ends, and the painted one must still move.
    viewport()->update();
}

void ComposerTextEdit::paintEvent(QPaintEvent* event)
{
    // The text goes first, so that the quote rules, the short caret and the placeholder are
    // painted over it.
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    paintQuoteRules(painter, event->rect());
    if (hasFocus() && !isReadOnly()) {
        if (const std::optional<QRect> caret = blockEmbedCaretRect()) {
            // Uses the remembered width instead of the rectangle's own, since the cursor width is
            // 0 at this point.
            painter.fillRect(
                QRect(caret->topLeft(), QSize(std::max(m_textCaretWidth, 1), caret->height())),
                palette().color(QPalette::Text));
        }
    }
    if (!isShowingPlaceholder()) {
        return;
    }
    painter.setPen(PelorandThemeContext::colorScheme(this).onSurfaceVariant);
    painter.setFont(font());
    // Inset by the document's margin, so the placeholder starts about where typed text would.
    const qreal margin = document()->documentMargin();
    painter.drawText(QRectF(viewport()->rect()).adjusted(margin, margin, -margin, -margin),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_placeholder);
}

void ComposerTextEdit::paintQuoteRules(QPainter& painter, const QRect& area)
{
    // The lines of a block quote carry a rule in their left margin.
    const QAbstractTextDocumentLayout* layout = document()->documentLayout();
    // The layout works in document coordinates and the painter in those of the viewport; the
    // scroll offset converts between them.
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QColor colour = PelorandThemeContext::colorScheme(this).outlineVariant;
    // From the line at the top of the area on: a long document paints only what it shows.
    const int top = layout->hitTest(QPointF(0, area.top() + scroll.y()), Qt::FuzzyHit);
    // hitTest() may return -1 for no hit, which is raised to the start of the document.
    for (QTextBlock block = document()->findBlock(std::max(0, top)); block.isValid();
         block = block.next()) {
        if (!block.blockFormat().property(composer_document_format::kBlockquote).toBool()) {
            continue;
        }
        const QRect box = layout->blockBoundingRect(block).toAlignedRect().translated(-scroll);
        // Blocks run downwards, so once a quoted one starts below the area, no later one can reach
        // into it.
        if (box.top() > area.bottom()) {
            break;
        }
        if (box.bottom() >= area.top()) {
            // The rule stands 2 in from the block's left edge: with the edge at 40 it fills
            // columns 42 to 44.
            painter.fillRect(QRect(box.left() + 2, box.top(), kQuoteRuleWidth, box.height()),
                             colour);
        }
    }
}

void ComposerTextEdit::setComposerReadOnly(bool readOnly)
{
    setReadOnly(readOnly);
    if (m_host) {
        m_host->refreshReadOnly();
    }
}

// --- Keys ----------------------------------------------------------------------------------

void ComposerTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (!m_controller) {
        event->ignore();
        return;
    }
    if (!m_preedit.isEmpty()) {
        // The input method owns the keys while it composes.
        event->ignore();
        return;
    }
    // Caret moves work in a read-only editor too. Editing keys are not even looked at there, and
    // fall through to copy, select all or the parent.
    if (handleMoveKey(event) || (!isReadOnly() && handleEditKey(event))) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copyToClipboard();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        // Stops one short of length(), as does the entry in the context menu.
        m_controller->setSelection({0, m_controller->length() - 1});
        event->accept();
        return;
    }
    // Other keys go on to the parent. QTextEdit's handler is not called for them, because it would
    // change the document without the controller.
    event->ignore();
}

bool ComposerTextEdit::handleEditKey(QKeyEvent* event)
{
    ComposerDocumentController& controller = *m_controller;
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    // The order of the branches matters. The word deletions come before plain Backspace and
    // Delete, which compare only the key and would otherwise take Ctrl+Backspace as well, and
    // typed text comes last.
    if (event->matches(QKeySequence::Undo)) {
        controller.undo();
    } else if (event->matches(QKeySequence::Redo) || (ctrl && event->key() == Qt::Key_Y) ||
               (ctrl && event->modifiers().testFlag(Qt::ShiftModifier) &&
                event->key() == Qt::Key_Z)) {
        // The standard redo key differs between platforms, so Ctrl+Y and Ctrl+Shift+Z are accepted
        // besides it.
        controller.redo();
    } else if (event->matches(QKeySequence::Cut)) {
        cutToClipboard();
    } else if (event->matches(QKeySequence::Paste)) {
        pasteFromClipboard();
    } else if (event->matches(QKeySequence::Bold)) {
        toggleInline("bold");
    } else if (event->matches(QKeySequence::Italic)) {
        toggleInline("italic");
    } else if (event->matches(QKeySequence::Underline)) {
        toggleInline("underline");
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        // With a lone caret the selection is first extended by a word, and the deletion then acts
        // on it. An existing selection is deleted as it is, without growing.
        if (controller.selection().isCollapsed()) {
            controller.moveCaret(ComposerCaretMove::wordLeft, true);
        }
        controller.handleBackspace();
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        if (controller.selection().isCollapsed()) {
            controller.moveCaret(ComposerCaretMove::wordRight, true);
        }
        controller.handleDelete();
    } else if (event->key() == Qt::Key_Backspace) {
        controller.handleBackspace();
    } else if (event->key() == Qt::Key_Delete) {
        controller.handleDelete();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        controller.insertLineBreak();
    } else if (isTypedText(event)) {
        controller.insertText(event->text());
    } else {
        return false;
    }
    return true;
}

bool ComposerTextEdit::handleMoveKey(QKeyEvent* event)
{
    // Tries two tables in turn: moves the controller can make by itself, then moves that depend on
    // how the lines are wrapped. False means that the key is no caret move and may be tried as
    // something else.
    ComposerDocumentController& controller = *m_controller;
    struct Step {
        QKeySequence::StandardKey key;
        ComposerCaretMove move;
        bool extend;
    };
    static constexpr Step kSteps[] = {
        {QKeySequence::MoveToNextChar, ComposerCaretMove::right, false},
        {QKeySequence::MoveToPreviousChar, ComposerCaretMove::left, false},
        {QKeySequence::MoveToNextWord, ComposerCaretMove::wordRight, false},
        {QKeySequence::MoveToPreviousWord, ComposerCaretMove::wordLeft, false},
        {QKeySequence::SelectNextChar, ComposerCaretMove::right, true},
        {QKeySequence::SelectPreviousChar, ComposerCaretMove::left, true},
        {QKeySequence::SelectNextWord, ComposerCaretMove::wordRight, true},
        {QKeySequence::SelectPreviousWord, ComposerCaretMove::wordLeft, true},
    };
    for (const Step& step : kSteps) {
        if (event->matches(step.key)) {
            controller.moveCaret(step.move, step.extend);
            return true;
        }
    }
    // Moves that need the layout: the view finds the target, the controller steps over block
    // embeds on the way.
    static constexpr QKeySequence::StandardKey kLayoutMoves[] = {
        QKeySequence::MoveToNextLine,        QKeySequence::MoveToPreviousLine,
        QKeySequence::MoveToNextPage,        QKeySequence::MoveToPreviousPage,
        QKeySequence::MoveToStartOfLine,     QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfBlock,    QKeySequence::MoveToEndOfBlock,
        QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextLine,        QKeySequence::SelectPreviousLine,
        QKeySequence::SelectNextPage,        QKeySequence::SelectPreviousPage,
        QKeySequence::SelectStartOfLine,     QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock,    QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument,
    };
    for (const QKeySequence::StandardKey key : kLayoutMoves) {
        if (!event->matches(key)) {
            continue;
        }
        // Read before QTextEdit moves the caret, to learn the direction afterwards: from 20 to 8
        // is backward, from 8 to 20 forward.
        const int before = textCursor().position();
        m_following = true;
        QTextEdit::keyPressEvent(event);
        m_following = false;
        const QTextCursor moved = textCursor();
        // Taken from the result and not from the key: a selecting move that ends back at its
        // anchor leaves no range and is passed on as a caret move.
        const bool extend = moved.hasSelection();
        if (extend) {
            controller.setSelection({moved.anchor(), moved.position()});
        } else {
            controller.moveCaretTo(moved.position(), moved.position() >= before);
        }
        // The controller may have put the caret somewhere else than the view did, such as past a
        // block embed, so the view takes its selection back from there.
        followController();
        scheduleCaretVisible();
        return true;
    }
    return false;
}

void ComposerTextEdit::toggleInline(const char* name)
{
    const ComposerSelection selection = m_controller->selection();
    if (!selection.isValid()) {
        return;
    }
    // Only the value true counts as on. The format call then passes null to take the attribute
    // away, or true to set it.
    const bool on = json::member(m_controller->selectionStyle(), name) == Json(true);
    m_controller->format(selection.start(), selection.end() - selection.start(),
                         QString::fromLatin1(name), on ? Json(nullptr) : Json(true));
}

// --- Input methods -------------------------------------------------------------------------

void ComposerTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!m_controller || isReadOnly()) {
        event->ignore();
        return;
    }
    // An event with a replacement length but no commit text also counts: it asks for text to be
    // deleted.
    const bool commits = !event->commitString().isEmpty() || event->replacementLength() > 0;
    if (commits) {
        // Done before the controller edits anything, since m_preeditBlock is a document position
        // and an edit could shift the block away from it.
        clearPreedit();
        const ComposerSelection selection = m_controller->selection();
        if (event->replacementLength() > 0 && selection.isValid()) {
            // The replacement start is relative to the caret and often negative: with the caret at
            // 10, a start of -3 and a length of 3, positions 7 to 10 are selected for the next
            // step to act on.
            const qsizetype from = selection.extent + event->replacementStart();
            m_controller->setSelection({from, from + event->replacementLength()});
        }
        if (!event->commitString().isEmpty()) {
            m_controller->insertText(event->commitString());
        } else if (m_controller->selection().isValid() &&
                   !m_controller->selection().isCollapsed()) {
            // Nothing to insert, so the text marked for replacement is simply removed.
            m_controller->handleDelete();
        }
    }
    // Runs for commits as well, as one event can finish a word and begin the next. An empty string
    // just clears the composing text.
    setPreedit(event->preeditString(), event->attributes());
    event->accept();
}

void ComposerTextEdit::setPreedit(const QString& text,
                                  const QList<QInputMethodEvent::Attribute>& attributes)
{
    if (text.isEmpty()) {
        clearPreedit();
        return;
    }
    // The previous composing text may sit in another block, so it is removed there before the new
    // one is placed at the caret.
    clearPreedit();
    const ComposerSelection selection = m_controller->selection();
    const int caret = int(std::max<qsizetype>(selection.isValid() ? selection.extent : 0, 0));
    const QTextBlock block = document()->findBlock(caret);
    if (!block.isValid() || !block.layout()) {
        return;
    }
    QTextLayout* layout = block.layout();
    // The layout counts from the start of its block: with the caret at 14 in a block that begins
    // at 10, the text goes in at 4.
    layout->setPreeditArea(caret - block.position(), text);
    QList<QTextLayout::FormatRange> formats;
    for (const QInputMethodEvent::Attribute& attribute : attributes) {
        if (attribute.type != QInputMethodEvent::TextFormat) {
            continue;
        }
        const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
        // Attribute positions count from the start of the composing text and are shifted to the
        // block's: with the text at 4, an attribute that starts at 2 lands on 6.
        if (format.isValid()) {
            formats.append(
                {layout->preeditAreaPosition() + attribute.start, attribute.length, format});
        }
    }
    // When the input method sends no formats, an underline over the whole text marks it as
    // unfinished.
    if (formats.isEmpty()) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        formats.append({layout->preeditAreaPosition(), int(text.size()), underline});
    }
    layout->setFormats(formats);
    m_preedit = text;
    m_preeditBlock = block.position();
    // The document's text has not changed, so it must be told to lay this block out again with the
    // composing text in it.
    document()->markContentsDirty(block.position(), block.length());
    viewport()->update();
}

void ComposerTextEdit::clearPreedit()
{
    // A negative block position means that no composing text is placed, so calling this again
    // costs nothing.
    if (m_preeditBlock < 0) {
        return;
    }
    const QTextBlock block = document()->findBlock(m_preeditBlock);
    // Both fields are reset before the block is marked dirty, so anything that reacts to the new
    // layout finds no composing text.
    m_preedit.clear();
    m_preeditBlock = -1;
    if (block.isValid() && block.layout()) {
        block.layout()->setPreeditArea(-1, QString());
        block.layout()->clearFormats();
        document()->markContentsDirty(block.position(), block.length());
    }
    viewport()->update();
}

// --- Mouse ---------------------------------------------------------------------------------

void ComposerTextEdit::mousePressEvent(QMouseEvent* event)
{
    if (!m_preedit.isEmpty()) {
        // The input method may deliver its text now, while the caret is still where it was
        // composed and before the click moves it. The call below removes what is left if it
        // delivers none.
        QGuiApplication::inputMethod()->commit();
        clearPreedit();
    }
    // Read after the commit, which can move the caret itself.
    const int before = textCursor().position();
    // QTextEdit places the caret from the click. The flag holds back any push while it works, and
    // the result is reported once afterwards.
    m_following = true;
    QTextEdit::mousePressEvent(event);
    m_following = false;
    pushSelection(before);
}

void ComposerTextEdit::mouseMoveEvent(QMouseEvent* event)
{
    m_following = true;
    QTextEdit::mouseMoveEvent(event);
    m_following = false;
    // Without the left button held the move is no drag, so there is no selection to report.
    if (event->buttons() & Qt::LeftButton) {
        pushSelection(-1);
    }
}

void ComposerTextEdit::mouseReleaseEvent(QMouseEvent* event)
{
    m_following = true;
    QTextEdit::mouseReleaseEvent(event);
    m_following = false;
    // A release can change the selection too, for instance when a click inside a selected range
    // drops it.
    pushSelection(-1);
}

void ComposerTextEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_following = true;
    QTextEdit::mouseDoubleClickEvent(event);
    m_following = false;
    pushSelection(-1);
}

// --- Clipboard, drops and the context menu -------------------------------------------------

void ComposerTextEdit::copyToClipboard()
{
    if (!m_controller) {
        return;
    }
    auto data = m_controller->copySelection();
    // Data without formats means that there was nothing to copy, and the clipboard keeps what it
    // has. Otherwise release() gives the data up to the clipboard, which takes ownership.
    if (!data->formats().isEmpty()) {
        QGuiApplication::clipboard()->setMimeData(data.release());
    }
}

void ComposerTextEdit::cutToClipboard()
{
    if (!m_controller || isReadOnly()) {
        return;
    }
    auto data = m_controller->cutSelection();
    if (!data->formats().isEmpty()) {
        QGuiApplication::clipboard()->setMimeData(data.release());
    }
}

void ComposerTextEdit::pasteFromClipboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (m_controller && !isReadOnly() && data && canInsertFromMimeData(data)) {
        m_controller->paste(*data);
    }
}

bool ComposerTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    if (!source || isReadOnly()) {
        return false;
    }
    // The composer's own format is tested first, so content carrying it is taken whatever links
    // come along with it.
    if (source->hasFormat(composer_delta_clipboard::kMimeType)) {
        return true;
    }
    // Files (whatever text names them) are not pasted.
    if (source->hasUrls()) {
        for (const QUrl& url : source->urls()) {
            // A single local file refuses the whole paste. Links to the web pass and come in as
            // their text.
            if (url.isLocalFile()) {
                return false;
            }
        }
    }
    return source->hasText();
}

void ComposerTextEdit::insertFromMimeData(const QMimeData* source)
{
    // QTextEdit calls this for its own insertions; they are sent to the controller, so the
    // document is not changed behind it.
    if (m_controller && canInsertFromMimeData(source)) {
        m_controller->paste(*source);
    }
}

QMimeData* ComposerTextEdit::createMimeDataFromSelection() const
{
    // The caller takes ownership of the result, which without a controller is an empty object and
    // not null.
    return m_controller ? m_controller->copySelection().release() : new QMimeData;
}

void ComposerTextEdit::dropEvent(QDropEvent* event)
{
    QDragLeaveEvent leave;
    // QTextEdit's own drop handler is not called, so a drag-leave event is sent to it to end its
    // drag state and remove the drop caret.
    QTextEdit::dragLeaveEvent(&leave);
    if (!m_controller || !canInsertFromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    const QTextCursor at = cursorForPosition(event->position().toPoint());
    // Pasting works at the controller's selection, so the caret is first set to the point of the
    // drop.
    m_controller->setSelection(ComposerSelection::collapsed(at.position()));
    m_controller->paste(*event->mimeData());
    // Reported as a copy, so that the source of the drag does not remove its text as it would
    // after a move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setFocus(Qt::MouseFocusReason);
}

void ComposerTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_controller) {
        return;
    }
    ComposerDocumentController* controller = m_controller;
    const bool editable = !isReadOnly();
    const ComposerSelection selection = controller->selection();
    // The entries are enabled or greyed once, from the state at the moment the menu opens.
    const bool ranged = selection.isValid() && !selection.isCollapsed();
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("composer-text-context-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [menu](const QString& text, QKeySequence::StandardKey key, bool enabled,
                            auto action) {
        QAction* item = menu->addAction(text);
        item->setShortcut(QKeySequence(key));
        item->setEnabled(enabled);
        QObject::connect(item, &QAction::triggered, menu, action);
    };
    const QPointer<ComposerTextEdit> self(this);
    add(QStringLiteral("撤销"), QKeySequence::Undo, editable && controller->canUndo(),
        [controller] { controller->undo(); });
    add(QStringLiteral("重做"), QKeySequence::Redo, editable && controller->canRedo(),
        [controller] { controller->redo(); });
    menu->addSeparator();
    add(QStringLiteral("剪切"), QKeySequence::Cut, editable && ranged, [self] {
        if (self) {
            self->cutToClipboard();
        }
    });
    add(QStringLiteral("复制"), QKeySequence::Copy, ranged, [self] {
        if (self) {
            self->copyToClipboard();
        }
    });
    // The clipboard can change while the menu is open, so pasteFromClipboard() checks its content
    // again when the entry is chosen.
    add(QStringLiteral("粘贴"), QKeySequence::Paste,
        editable && clipboard && canInsertFromMimeData(clipboard), [self] {
            if (self) {
                self->pasteFromClipboard();
            }
        });
    add(QStringLiteral("删除"), QKeySequence::Delete, editable && ranged,
        [controller] { controller->handleDelete(); });
    menu->addSeparator();
    add(QStringLiteral("全选"), QKeySequence::SelectAll, true, [controller] {
        controller->setSelection({0, controller->length() - 1});
    });
    // popup() returns at once and the actions run later, which is why the menu lives on the heap
    // and deletes itself on closing.
    menu->popup(event->globalPos());
    event->accept();
}
