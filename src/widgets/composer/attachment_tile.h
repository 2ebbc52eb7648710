#pragma once

#include "models/composer/composer_attachment.h"

#include <QFont>
#include <QWidget>

#include <functional>

class QToolButton;

// One row of the attachment panel: a square badge with the kind's icon (a video or an image),
// then the label in bold, the upload state ("待处理", "上传中 35%", "已就绪", "失败") and, when
// the attachment has a local path that is not blank, that path trimmed on one line, cut with an
// ellipsis when too long (the whole path in its tooltip); last a close button "移除", enabled
// also while an upload runs. The remote address and the error text are not shown.
//
// The badge and the texts are painted by the row itself, one line each cut with an ellipsis:
// a panel of many attachments builds two widgets per row. The row's accessible name is its
// label, its description the state and the path.
//
// Object names: the row "composer-attachment-tile-" + id, its button
// "composer-attachment-remove-button".
class AttachmentTile final : public QWidget {
    Q_OBJECT

public:
    AttachmentTile(const ComposerAttachment& attachment, std::function<void()> onRemove,
                   QWidget* parent = nullptr);

    const ComposerAttachment& attachment() const { return m_attachment; }

    // The texts of the three lines, whole; the path is empty when it has no line.
    const QString& labelText() const { return m_label; }
    const QString& stateText() const { return m_state; }
    const QString& pathText() const { return m_path; }
    // The path line as painted at the row's width now.
    QString shownPathLine() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyStyle();
    int textsHeight() const;
    // Where the texts' column stands: left edge, width and the top of its first line.
    QRect textColumn() const;
    QRect pathLineRect() const;

    ComposerAttachment m_attachment;
    std::function<void()> m_onRemove;
    QString m_label;
    QString m_state;
    QString m_path;
    QFont m_labelFont;
    QFont m_detailFont;
    QToolButton* m_remove = nullptr;
};
