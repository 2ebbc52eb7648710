#pragma once

#include "models/composer/composer_attachment.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

// The box under a composer's editor that lists its attachments: the title in bold, the
// description, then one AttachmentTile per attachment in list order (none for an empty list).
// A row's close button calls onRemoveAttachment with the row's attachment id. The screen hands
// it the controller's attachment list again whenever that changes.
//
// Object names: the panel "composer-accessory-panel", its title "composer-accessory-title",
// its description "composer-accessory-description".
class ComposerAccessoryPanel final : public QWidget {
    Q_OBJECT

public:
    using RemoveHandler = std::function<void(const QString& attachmentId)>;

    ComposerAccessoryPanel(const QString& title, const QString& description,
                           QList<ComposerAttachment> attachments, RemoveHandler onRemoveAttachment,
                           QWidget* parent = nullptr);

    // Shows these rows instead. Safe to call from a row's own remove callback.
    void setAttachments(QList<ComposerAttachment> attachments);
    const QList<ComposerAttachment>& attachments() const { return m_attachments; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildRows();
    void applyStyle();

    QList<ComposerAttachment> m_attachments;
    RemoveHandler m_onRemoveAttachment;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_rowsBox = nullptr;
};
