#pragma once

#include "widgets/composer/details/details_edit_sheet.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class ComposerDocumentController;
class ComposerTextEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QuillComposerToolbar;

// The content of a note's edit sheet. Within margins of 20, 8, 20 and 20: a scroll view
// "details-editor-sheet-scrollable" filling the height, holding the title "编辑折叠说明", the
// summary field "折叠标题" (hint "输入折叠标题", one line at least, growing with its text, kept
// exactly as typed), the note on what a body may hold, the body's editor in a rounded, outlined
// box of a fixed height that scrolls by itself, and the composer toolbar over the body with
// the divider, image and dice buttons only; below the scroll view, after a gap of 12, the
// right-aligned button "保存" ("details-editor-save-button").
//
// The body is a document of its own, made from the note's body (an unreadable one reads as
// empty); its blocks are built by the body builders, removable. Nothing leaves the sheet but
// the record that "保存" reports.
//
// Object names: the summary "details-editor-summary-field", the box "details-editor-body-box",
// its scroll view "details-editor-body-scroll", the body's editor "details-editor-body-edit".
class DetailsEditSheetContent final : public QWidget {
    Q_OBJECT

public:
    explicit DetailsEditSheetContent(DetailsEditSheetSetup setup, QWidget* parent = nullptr);
    ~DetailsEditSheetContent() override;

    ComposerDocumentController& body() const { return *m_body; }
    QPlainTextEdit* summaryField() const { return m_summary; }
    ComposerTextEdit* bodyEdit() const { return m_edit; }
    QWidget* bodyBox() const { return m_box; }
    QuillComposerToolbar* toolbar() const { return m_toolbar; }

    // The box takes the height for a window of this height.
    void fitToWindowHeight(int windowHeight);
    // The record "保存" reports now.
    PelorandDetailsEmbedData savedRecord() const;
    // The summary or the body differs from what the sheet opened with.
    bool hasUnsavedChanges() const;

    // What the body toolbar's buttons do.
    void insertBodyDivider();
    void insertBodyDice();
    QCoro::Task<> insertBodyImage();

Q_SIGNALS:
    void saveRequested(const PelorandDetailsEmbedData& record);

private:
    void applyStyle();

    DetailsEditSheetSetup m_setup;
    std::unique_ptr<ComposerDocumentController> m_body;
    // The body as the sheet read it in (an unreadable one as the empty document).
    QuillDelta m_openedBody;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_summaryLabel = nullptr;
    QPlainTextEdit* m_summary = nullptr;
    QLabel* m_note = nullptr;
    QWidget* m_box = nullptr;
    ComposerTextEdit* m_edit = nullptr;
    QuillComposerToolbar* m_toolbar = nullptr;
    QPushButton* m_save = nullptr;
};
