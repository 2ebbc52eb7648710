/*
 * Lists a composer's attachments as tiles under a title and a description, inside an outlined box.
 * m_attachments holds the wanted list, and rebuildRows() brings the tiles in line with it, reusing
 * those whose attachment is unchanged. A tile's remove button changes nothing here: it passes the
 * id to the handler, and the row goes only when setAttachments() brings a list without it.
 */
#include "widgets/composer/composer_accessory_panel.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/outlined_card.h"
#include "widgets/common/theme_hook.h"
#include "widgets/composer/attachment_tile.h"

#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kPanelPadding = 16;
constexpr double kPanelRadius = 16;

} // namespace

ComposerAccessoryPanel::ComposerAccessoryPanel(const QString& title, const QString& description,
                                               QList<ComposerAttachment> attachments,
                                               RemoveHandler onRemoveAttachment, QWidget* parent)
    : QWidget(parent)
    , m_attachments(std::move(attachments))
    , m_onRemoveAttachment(std::move(onRemoveAttachment))
{
    setObjectName(QStringLiteral("composer-accessory-panel"));
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("composer-accessory-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_description = new QLabel(description, this);
    m_description->setObjectName(QStringLiteral("composer-accessory-description"));
    m_description->setTextFormat(Qt::PlainText);
    m_description->setWordWrap(true);

    m_rowsBox = new QWidget(this);
    m_rows = new QVBoxLayout(m_rowsBox);
    m_rows->setContentsMargins(0, 6, 0, 0);
    m_rows->setSpacing(8);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    layout->setSpacing(6);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    layout->addWidget(m_rowsBox);
    // Needs m_rows and m_rowsBox, so it runs once both are made.
    rebuildRows();
    followTheme(this, [this] { applyStyle(); });
}

void ComposerAccessoryPanel::setAttachments(QList<ComposerAttachment> attachments)
{
    m_attachments = std::move(attachments);
    rebuildRows();
}

void ComposerAccessoryPanel::rebuildRows()
{
    // A row whose attachment did not change is kept: an upload's progress rebuilds only its
    // own row, not every other one.
    QHash<QString, AttachmentTile*> kept;
    // Only the layout items are deleted. The tiles stay children of m_rowsBox, so they can be
    // added again below in the new order.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (auto* tile = qobject_cast<AttachmentTile*>(item->widget())) {
            kept.insert(tile->attachment().id, tile);
        }
        delete item;
    }
    for (const ComposerAttachment& attachment : std::as_const(m_attachments)) {
        const QString id = attachment.id;
        // Taking the tile out of the hash marks it as used: whatever is left there at the end is
        // retired.
        AttachmentTile* tile = kept.take(id);
        if (tile && tile->attachment() == attachment) {
            m_rows->addWidget(tile);
            continue;
        }
        // Same id but changed content: the old tile goes back to be retired and a new one takes
        // its place. With rows A and B where only B's progress moved, A is added again as it is,
        // and B is replaced.
        if (tile) {
            kept.insert(id, tile);
        }
        tile = new AttachmentTile(
            attachment,
            [this, id] {
                if (m_onRemoveAttachment) {
                    m_onRemoveAttachment(id);
                }
            },
            m_rowsBox);
        m_rows->addWidget(tile);
        // Shown with the panel at once, not from the next turn of the event loop.
        tile->show();
    }
    // A row may be the one whose button is still being clicked: it goes once that has ended.
    for (AttachmentTile* row : std::as_const(kept)) {
        // Hidden at once, since the row has left the layout but lives on until the event loop
        // deletes it.
        row->hide();
        row->deleteLater();
    }
    // A hidden box takes no room, so an empty list leaves no gap below the description from the
    // box's top margin of 6 or the spacing before it.
    m_rowsBox->setVisible(!m_attachments.isEmpty());
}

void ComposerAccessoryPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintOutlinedCard(painter, rect(), PelorandThemeContext::colorScheme(this), kPanelRadius);
}

void ComposerAccessoryPanel::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QFont title = PelorandThemeContext::font(this, TextRole::titleMedium);
    title.setWeight(QFont::Bold);
    m_title->setFont(title);
    setTextColor(m_title, scheme.onSurface);
    m_description->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
    setTextColor(m_description, scheme.onSurfaceVariant);
}
