#pragma once

#include "models/composer/quill_delta.h"
#include "widgets/composer/details/details_body_embed_builders.h"

#include <QString>
#include <QWidget>

#include <memory>

class ComposerDocumentController;
class ComposerTextEdit;
class QLabel;

// The read-only view of a note's body inside its card. A body without meaningful content shows
// the empty text; any other body shows a read-only editor over a document of its own (an
// unreadable body reads as empty), its blocks built read-only by the body builders, growing with
// its content. The view takes no mouse input at all, so a press on it reaches the card below,
// and never takes the keyboard focus.
//
// The document is made with the view and made again only when the body's JSON text changes.
//
// Object names: "details-body-preview", the empty text "details-body-preview-empty", the editor
// "details-body-preview-edit".
class DetailsBodyPreview final : public QWidget {
    Q_OBJECT

public:
    DetailsBodyPreview(const QuillDelta& body, const QString& emptyText,
                       DetailsBodyEmbedServices services, QWidget* parent = nullptr);
    ~DetailsBodyPreview() override;

    void setBody(const QuillDelta& body);

    // The document shown; none while the empty text shows.
    ComposerDocumentController* controller() const { return m_controller.get(); }
    ComposerTextEdit* edit() const { return m_edit; }
    QLabel* emptyLabel() const { return m_empty; }

private:
    void rebuild(const QuillDelta& body);
    void applyStyle();

    QString m_bodyText;
    DetailsBodyEmbedServices m_services;
    QLabel* m_empty;
    std::unique_ptr<ComposerDocumentController> m_controller;
    ComposerTextEdit* m_edit = nullptr;
};
