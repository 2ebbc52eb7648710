/*
 * Stacks a card between two strips of equal height and lays a tint over the whole while it is
 * selected. The constructor decides once whether the strips are tap targets or plain space;
 * setOffset then only renames existing targets.
 */
#include "widgets/composer/embeds/block_embed_frame.h"

#include "theme/app_palette.h"
#include "widgets/composer/embeds/block_boundary_tap_target.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kSelectionTintOpacity = 0.35;

// The selection tint over a selected embed; clicks pass through it.
class EmbedSelectionTint final : public QWidget {
public:
    explicit EmbedSelectionTint(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(),
                         withAlpha(palette().color(QPalette::Highlight), kSelectionTintOpacity));
    }
};

} // namespace

BlockEmbedFrame::BlockEmbedFrame(QWidget* card, const QString& kindWord, TapHandler onTap,
                                 QWidget* parent)
    : QWidget(parent)
    , m_card(card)
    , m_kindWord(kindWord)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!kindWord.isEmpty() && onTap) {
        m_before = new BlockBoundaryTapTarget([onTap] { onTap(true); }, this);
        m_after = new BlockBoundaryTapTarget([onTap] { onTap(false); }, this);
        layout->addWidget(m_before);
        layout->addWidget(card);
        layout->addWidget(m_after);
    } else {
        // The same height as the tap strips, so a card stands at the same place and the frame is
        // as high with or without tap zones.
        layout->addSpacing(BlockBoundaryTapTarget::kHeight);
        layout->addWidget(card);
        layout->addSpacing(BlockBoundaryTapTarget::kHeight);
    }
}

void BlockEmbedFrame::setOffset(qsizetype offset)
{
    // The offset starts at -1, so the first real one names the zones; repeated calls with the same
    // offset build no strings.
    if (offset == m_offset) {
        return;
    }
    m_offset = offset;
    if (!m_before) {
        return;
    }
    const QString number = QString::number(offset);
    m_before->setKeys(m_kindWord + QStringLiteral("_embed_before_zone_") + number,
                      m_kindWord + QStringLiteral("_embed_before_gesture_") + number);
    m_after->setKeys(m_kindWord + QStringLiteral("_embed_after_zone_") + number,
                     m_kindWord + QStringLiteral("_embed_after_gesture_") + number);
}

void BlockEmbedFrame::setSelected(bool selected)
{
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    if (selected && !m_tint) {
        // Made on the first selection only. It stays out of the layout, so its geometry is set
        // here and again on each resize.
        m_tint = new EmbedSelectionTint(this);
        m_tint->setGeometry(rect());
    }
    if (m_tint) {
        m_tint->setVisible(selected);
        m_tint->raise();
    }
}

int BlockEmbedFrame::heightForWidth(int width) const
{
    // With no margins or spacing, the result is the card's height plus both strips: a card 100
    // pixels high at this width gives 112.
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                         : layout()->totalSizeHint().height();
}

void BlockEmbedFrame::resizeEvent(QResizeEvent*)
{
    if (m_tint) {
        m_tint->setGeometry(rect());
    }
}
