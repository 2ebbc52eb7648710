/*
 * Puts a composer editor with real geometry on screen, inside a scroll area and bound to a
 * document controller. show() fills the controller, then builds the widgets around it. The other
 * helpers reach the editor through the pointer that show() sets, so they need that call first.
 */
#pragma once

#include "support/composer_document_checks.h"
#include "viewModels/composer/composer_document_controller.h"
#include "widgets/composer/composer_text_edit.h"
#include "widgets/composer/embeds/embed_host.h"
#include "widgets/composer/quill_composer_editor.h"

#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QVBoxLayout>

#include <memory>

// The composer's editor on screen in a scroll area, as a compose page holds it.
struct ComposerEditorOnScreen {
    // Declared before the area so that it is destroyed after it: the editor holds a pointer to
    // this controller.
    ComposerDocumentController controller;
    // Handed over when show() builds the editor, so fill them before that call.
    QuillComposerEditorCallbacks callbacks;
    std::unique_ptr<QScrollArea> area;
    // Owned through the page, which the area takes over; a second show() replaces both.
    QuillComposerEditor* editor = nullptr;

    void show(const QString& delta, int width = 700)
    {
        controller.setDelta(composerTestText::deltaOf(delta));
        area = std::make_unique<QScrollArea>();
        area->setWidgetResizable(true);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        editor = new QuillComposerEditor(&controller, callbacks, QStringLiteral("开始输入主贴正文"),
                                         page);
        column->addWidget(editor);
        column->addStretch(1);
        area->setWidget(page);
        area->resize(width, 600);
        area->show();
    }
    EmbedHost* host() const { return editor->textEdit()->embedHost(); }
    // Whether the caret lies whole within what the area shows.
    bool caretShown() const
    {
        ComposerTextEdit* edit = editor->textEdit();
        // cursorRect() is relative to the editor's viewport; mapping it to the area's viewport
        // makes the scroll position count.
        const QRect caret(edit->viewport()->mapTo(area->viewport(), edit->cursorRect().topLeft()),
                          edit->cursorRect().size());
        return area->viewport()->rect().contains(caret);
    }
    bool settled() const { return host()->isComplete(); }
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return editor->findChild<T*>(name);
    }
};
