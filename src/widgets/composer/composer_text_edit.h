#pragma once

#include <QInputMethodEvent>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTextEdit>

#include <optional>

#include "viewModels/composer/composer_document_controller.h"
class EmbedHost;
class QMimeData;
class QPainter;

// The text edit of the composer, over the document of a ComposerDocumentController. Every edit
// goes through the controller: keys, input-method commits, the clipboard, drops and the context
// menu call its operations, and the view follows its selection. The edit never changes the
// document itself.
//
// - Keys: text, Enter, Backspace and Delete (word-wise with Ctrl), arrows, word moves, Home,
//   End, page and document moves (with Shift they extend the selection; block embeds are
//   stepped over), Ctrl+B/I/U, Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z, Ctrl+A, Ctrl+C/X/V.
// - Input methods: the preedit text is laid out at the caret as a layout format, never
//   written into the document; only the commit reaches the controller, as one change, and the
//   caret does not move while the preedit is shown.
// - Dropped text pastes at the drop position; dropped files are ignored.
// - It has no scroll bars of its own: its height follows its content, at least the minimum
//   content height, and while it has the focus the caret is kept visible in the enclosing
//   scroll area.
// - The placeholder shows while the document holds nothing but white space and no preedit.
// - Embeds are shown by its EmbedHost.
//
// Object names: the context menu "composer-text-context-menu".
class ComposerTextEdit final : public QTextEdit {
    Q_OBJECT

public:
    explicit ComposerTextEdit(ComposerDocumentController* controller, QWidget* parent = nullptr);
    ~ComposerTextEdit() override;

    ComposerDocumentController* controller() const { return m_controller; }
    EmbedHost* embedHost() const { return m_host; }

    void setPlaceholder(const QString& text);
    const QString& placeholder() const { return m_placeholder; }
    bool isShowingPlaceholder() const;

    void setMinimumContentHeight(int height);
    // No edits, no tap zones and no card actions; selecting and copying stay.
    void setComposerReadOnly(bool readOnly);

    // Where the caret is drawn when it stands beside a block embed on the embed's line: as tall
    // as a line of text, not as the card. None elsewhere.
    std::optional<QRect> blockEmbedCaretRect() const;

    // The input method's text being composed, empty when there is none.
    const QString& preeditText() const { return m_preedit; }

    bool canInsertFromMimeData(const QMimeData* source) const override;

    void copyToClipboard();
    void cutToClipboard();
    void pasteFromClipboard();

Q_SIGNALS:
    // The height the edit wants changed.
    void contentHeightChanged(int height);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void followController();
    // Hands the view's cursor, moved by the mouse or a navigation key, to the controller.
    void pushSelection(int before);
    bool handleEditKey(QKeyEvent* event);
    bool handleMoveKey(QKeyEvent* event);
    void toggleInline(const char* name);
    void setPreedit(const QString& text, const QList<QInputMethodEvent::Attribute>& attributes);
    void clearPreedit();
    void updateEmptiness();
    void paintQuoteRules(QPainter& painter, const QRect& area);
    void updateHeight();
    // Hides the editor's own caret beside a block embed, where paintEvent draws one.
    void updateCaretLook();
    void keepCaretVisible();
    // Keeps the caret visible on the next turn, once the layout has taken the edit.
    void scheduleCaretVisible();
    // Whether the caret lies in what the enclosing scroll area shows (true without one).
    bool isCaretShown() const;

    QPointer<ComposerDocumentController> m_controller;
    EmbedHost* m_host = nullptr;
    QString m_placeholder;
    QString m_preedit;
    // The position of the block that lays out the preedit, -1 when there is none.
    int m_preeditBlock = -1;
    int m_minimumContentHeight = 0;
    bool m_meaningfullyEmpty = true;
    bool m_following = false;
    bool m_caretVisiblePending = false;
    int m_textCaretWidth = 1;
};
