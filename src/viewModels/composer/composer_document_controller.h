#pragma once

#include "models/composer/composer_selection.h"
#include "models/composer/quill_delta.h"
#include "utils/change_notifier.h"
#include "utils/json.h"

#include <QString>
#include <QTextCursor>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

class QMimeData;
class QTextBlock;
class QTextDocument;
class QTextFormat;
class QTextCharFormat;

// One embed of the document as the editor shows it.
struct ComposerEmbed {
    qsizetype offset = 0;
    QString key;
    Json value;
    // Stays with the embed's character through edits, cut and paste, undo and redo.
    quint64 instanceId = 0;
    bool isBlock = false;
};

// The run of text that carries a link, and that link.
struct ComposerLinkRun {
    QString text;
    QString href;
    qsizetype index = 0;
    qsizetype length = 0;
    friend bool operator==(const ComposerLinkRun&, const ComposerLinkRun&) = default;
};

// Caret moves the editor's keys ask for. Up and down need the layout: the editor finds the
// target and hands it to moveCaretTo.
enum class ComposerCaretMove { left, right, wordLeft, wordRight };

// The composer's document: a Quill delta held in a QTextDocument, one Quill line per text
// block, so that a delta offset is a cursor position and the delta's length is the document's
// characterCount() (UTF-16 units, an embed one object character). Owns the document, its
// selection and its undo stack; every edit of the composer goes through it, and changed() is
// emitted synchronously after every change of the document or the selection.
//
// Block embeds stand alone on their line: text inserted at either end of such a line opens a
// line first, and the key operations step over them or remove them whole. Text never takes an
// embed's format, no caret or range ends inside a surrogate pair, and the delta never holds a
// lone surrogate.
class ComposerDocumentController final : public ChangeNotifier {
    Q_OBJECT

public:
    explicit ComposerDocumentController(QObject* parent = nullptr);
    ~ComposerDocumentController() override;

    // The document the editor shows. Edit it only through this controller.
    QTextDocument* document() const { return m_document.get(); }

    // Loads a document, which clears the undo history. Anything but an operation list loads as
    // the empty document; line attributes found on other characters move to the line's break;
    // a block embed sharing its line gets lines of its own. The caret goes to the selection
    // given, else to the start.
    void setDelta(const QuillDelta& delta, std::optional<ComposerSelection> selection = {});
    void setDelta(const Json& operations, std::optional<ComposerSelection> selection = {});
    // The canonical delta of the document.
    QuillDelta delta() const;
    // The canonical delta of the positions from start up to end; a line break in the range
    // carries its line's attributes.
    QuillDelta deltaBetween(qsizetype start, qsizetype end) const;
    // U+FFFC for every embed.
    QString plainText() const;
    qsizetype length() const;

    // The selection; offsets are clamped to the document and out of surrogate pairs. Negative
    // offsets mean no selection.
    ComposerSelection selection() const { return m_selection; }
    void setSelection(const ComposerSelection& selection);

    // Replaces length positions at index with text (taking the formats of the text before it)
    // or with the given operations, then sets the selection, or puts the caret after what was
    // inserted. The one edit behind every insertion, replacement and removal.
    void replace(qsizetype index, qsizetype length, const QString& text,
                 std::optional<ComposerSelection> after = {});
    void replace(qsizetype index, qsizetype length, const QuillDelta& content,
                 std::optional<ComposerSelection> after = {});
    // Replaces the embed at offset by another one that keeps its instance id, so that whatever
    // follows that embed (an editor's card) stays with it. False when no embed is there.
    bool replaceEmbed(qsizetype offset, const QuillOp& embed,
                      std::optional<ComposerSelection> after = {});
    // Text typed or committed by an input method at the selection. Typing a word and the
    // spaces after it is one undo step.
    void insertText(const QString& text);
    // Enter: splits the line, both halves keeping its format; at the end of a heading the new
    // line is plain, and on an empty list item or quote line the line leaves the list or quote.
    void insertLineBreak();
    // Sets (or, with null, removes) one attribute: an inline one on the characters of the
    // range, a line one on the break of every line the range touches. On a caret an inline
    // attribute applies to the text typed next.
    void format(qsizetype index, qsizetype length, const QString& name, const Json& value);
    // What the whole selection shares: inline then line attributes. For a caret, the character
    // before it (within its line) and its line.
    Json selectionStyle() const;
    // The link at the selection's start and the run carrying it.
    std::optional<ComposerLinkRun> linkAt(const ComposerSelection& selection) const;

    std::vector<ComposerEmbed> embeds() const;
    std::optional<ComposerEmbed> embedAt(qsizetype offset) const;
    // The offset of the first embed under key, found without reading any embed's value.
    std::optional<qsizetype> firstEmbedOffset(QLatin1StringView key) const;

    // Several edits as one undo step; each edit still notifies. Groups nest.
    void beginEditGroup();
    void endEditGroup();

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    // The keys. Backspace below a block embed's line and Delete above it remove the embed and
    // its line as one step; elsewhere a whole grapheme or the selection is removed.
    void handleBackspace();
    void handleDelete();
    void moveCaret(ComposerCaretMove move, bool extend = false);
    // A caret move to target that steps over a block embed's line in the move's direction.
    void moveCaretTo(qsizetype target, bool forward, bool extend = false);

    // The clipboard: the composer's own form and plain text.
    std::unique_ptr<QMimeData> copySelection() const;
    std::unique_ptr<QMimeData> cutSelection();
    // The composer's own form inserts its operations; anything else, and a malformed or
    // oversized own form, pastes as plain text.
    void paste(const QMimeData& data);

    void dispose() override;

Q_SIGNALS:
    void canUndoChanged(bool available);
    void canRedoChanged(bool available);

private:
    class OwnEdit;

    qsizetype lastPosition() const;
    qsizetype clampOffset(qsizetype offset) const;
    QChar characterAt(qsizetype offset) const;
    bool isBlockEmbedAt(qsizetype offset) const;
    // The offset of the block embed whose line holds the caret position, or -1.
    qsizetype blockEmbedLineAt(qsizetype offset) const;
    QuillDelta range(qsizetype start, qsizetype end, std::vector<quint64>* instanceIds) const;
    const Json& cachedInlineAttributes(int index, const QTextFormat& format) const;
    const Json& cachedLineAttributes(const QTextBlock& block) const;
    const QuillOp& cachedEmbed(int index, const QTextCharFormat& format) const;
    Json inlineAttributesBefore(qsizetype offset) const;

    void applyReplace(qsizetype index, qsizetype length, const QuillDelta& content,
                      const std::vector<quint64>& instanceIds,
                      std::optional<ComposerSelection> after);
    // Inserts operations at the cursor; line breaks end lines with their own attributes.
    void insertContent(QTextCursor& cursor, const QuillDelta& content,
                       const std::vector<quint64>& instanceIds);
    void setLineAttributes(const QTextBlock& block, const Json& attributes);
    void restyleLine(const QTextBlock& block, const Json& lineAttributes);
    void separateBlockEmbeds(qsizetype from, qsizetype to);
    void relist(qsizetype from, qsizetype to);
    void removeRange(qsizetype start, qsizetype end, qsizetype caret);
    // What Backspace and Delete do to a selected range: removes it. True when the key is
    // done (a range was removed, or there is no selection), false for a caret.
    bool removeSelectedRange();
    // Removes a block embed and its line.
    void removeBlockEmbedLine(qsizetype embed, qsizetype caret);
    quint64 pastedInstanceId(quint64 given, const std::set<quint64>& live) const;

    // Notes the caret where an undo step starts and where it ends, for undo and redo to put
    // it back.
    void beginUndoStep(qsizetype place, bool join);
    void endUndoStep();
    // Opens the undo step of an edit group at its first edit.
    void openEditGroup(qsizetype place, bool join);
    // Where the undo step of an edit of start..end puts the caret back.
    qsizetype editPlace(qsizetype start, qsizetype end) const;
    // One step back (or forward) through the undo stack; the caret goes where it ended.
    void stepHistory(bool forward);
    void setSelectionInternal(const ComposerSelection& selection);
    void notify();

    std::unique_ptr<QTextDocument> m_document;
    // What each format index stands for; cleared when a document is loaded.
    mutable std::unordered_map<int, Json> m_inlineCache;
    mutable std::unordered_map<int, Json> m_lineCache;
    mutable std::unordered_map<int, QuillOp> m_embedCache;
    ComposerSelection m_selection;
    // Follows the document's edits so that the selection keeps its place.
    QTextCursor m_tracker;
    QTextCursor m_groupCursor;
    int m_groupDepth = 0;
    bool m_groupOpen = false;
    // The carets of the undo steps the controller made, by the undo depth after each: the depth
    // before it, the caret where the edit was and where it left the caret.
    struct UndoStepCarets {
        int start = 0;
        qsizetype before = 0;
        qsizetype after = 0;
    };
    std::map<int, UndoStepCarets> m_undoCarets;
    bool m_undoStepOpen = false;
    int m_undoStepStart = 0;
    qsizetype m_undoStepCaretBefore = 0;
    int m_ownEditDepth = 0;
    // Inline attributes set on a caret, applied to the text typed next.
    Json m_pendingStyle;
    // Where the last typed text ended and the undo depth after it: typing on from there joins
    // that step until a word ends.
    qsizetype m_typingEnd = -1;
    int m_typingUndoSteps = -1;
    bool m_typingEndsWithSpace = false;
    bool m_joinNextEdit = false;
};
