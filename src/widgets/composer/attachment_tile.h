#pragma once

#include "models/composer/composer_attachment.h"

#include <QWidget>

#include <functional>

class ClampedLabel;
class QToolButton;

// One row of the attachment panel: a square badge with the kind's icon (a video or an image),
// then the label in bold, the upload state ("待处理", "上传中 35%", "已就绪", "失败") and, when
// the attachment has a local path that is not blank, that path trimmed on one line, cut with an
// ellipsis when too long; last a close button "移除", enabled also while an upload runs. The
// remote address and the error text are not shown.
//
// Object names: the row "composer-attachment-tile-" + id, its parts "composer-attachment-label",
// "composer-attachment-state", "composer-attachment-path" and
// "composer-attachment-remove-button".
class AttachmentTile final : public QWidget {
    Q_OBJECT

public:
    AttachmentTile(const ComposerAttachment& attachment, std::function<void()> onRemove,
                   QWidget* parent = nullptr);

    const ComposerAttachment& attachment() const { return m_attachment; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyStyle();

    ComposerAttachment m_attachment;
    std::function<void()> m_onRemove;
    QToolButton* m_remove = nullptr;
};
