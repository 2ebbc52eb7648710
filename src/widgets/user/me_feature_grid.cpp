/*
 * Shows a list of entries as cards in equal columns and reports a tap by the entry's id.
 * setItems() either refreshes the present cards or rebuilds them; applyWidths() then fixes each
 * card to itemWidth(), which is what makes the flow layout break rows where columns() expects.
 * heightForWidth() counts rows with the same columns(), so widths and height have to keep using
 * that one rule.
 */
#include "widgets/user/me_feature_grid.h"

#include "widgets/common/flow_layout.h"

#include <QResizeEvent>

namespace {

constexpr int kSingleItemWidth = 220;
constexpr int kSingleItemFrom = 420;
constexpr int kManyColumnsFrom = 760;
constexpr int kTwoColumnsFrom = 250;

} // namespace

MeFeatureGrid::MeFeatureGrid(QWidget* parent)
    : QWidget(parent)
    , m_layout(new FlowLayout(this, kGap, kGap))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int MeFeatureGrid::columns(qsizetype items, int width)
{
    if (items <= 1) {
        return 1;
    }
    if (items == 3 && width >= kManyColumnsFrom) {
        return 3;
    }
    if (items >= 4 && width >= kManyColumnsFrom) {
        return 4;
    }
    return width >= kTwoColumnsFrom ? 2 : 1;
}

int MeFeatureGrid::itemWidth(qsizetype items, int width)
{
    const int count = columns(items, width);
    if (count == 1) {
        return items == 1 && width >= kSingleItemFrom ? kSingleItemWidth : std::max(0, width);
    }
    // Integer division rounds down, so a row never outgrows the width: 4 columns in 761 give (761
    // - 36) / 4 = 181, and the row takes 760.
    return std::max(0, (width - (count - 1) * kGap) / count);
}

void MeFeatureGrid::setItems(const QList<MeFeatureItemData>& items)
{
    // Ids are compared by position, so a mere reorder also rebuilds every card.
    bool sameIds = items.size() == m_cards.size();
    for (qsizetype i = 0; sameIds && i < items.size(); ++i) {
        sameIds = m_cards.at(i)->item().id == items.at(i).id;
    }
    if (sameIds) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            m_cards.at(i)->setItem(items.at(i));
        }
        return;
    }
    qDeleteAll(m_cards);
    m_cards.clear();
    for (const MeFeatureItemData& item : items) {
        auto* card = new MeFeatureCard(item, this);
        connect(card, &TappableCard::tapped, this,
                [this, card] { Q_EMIT itemTapped(card->item().id); });
        m_layout->addWidget(card);
        m_cards.append(card);
    }
    // The new cards have not seen a resize event, so they get their width here.
    applyWidths(width());
    updateGeometry();
}

void MeFeatureGrid::applyWidths(int width)
{
    const int itemWidthNow = itemWidth(m_cards.size(), width);
    for (MeFeatureCard* card : std::as_const(m_cards)) {
        if (card->width() != itemWidthNow || card->minimumWidth() != itemWidthNow) {
            card->setFixedWidth(itemWidthNow);
        }
    }
}

int MeFeatureGrid::heightForWidth(int width) const
{
    // With no rows the sum below would give -12, one negative gap.
    if (m_cards.isEmpty()) {
        return 0;
    }
    const int perRow = columns(m_cards.size(), width);
    // Rounds up: 5 cards in 4 columns make (5 + 3) / 4 = 2 rows, so 2 * 124 + 12 = 260.
    const int rows = int((m_cards.size() + perRow - 1) / perRow);
    return rows * MeFeatureCard::kHeight + (rows - 1) * kGap;
}

QSize MeFeatureGrid::sizeHint() const
{
    const int width = std::max(this->width(), 320);
    return {width, heightForWidth(width)};
}

void MeFeatureGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidths(event->size().width());
}
