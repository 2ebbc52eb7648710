/*
 * Lays out the chips of a reply's action row by hand, without a QLayout. setState keeps the state,
 * passes it to the chips and places them; visibleChips derives from that same state which chips
 * take part, and arrange walks over them. One walk serves two uses: with apply it sets geometries,
 * without it only measures, so heightForWidth agrees with the placement. Clicks leave as signals
 * and change nothing here; a new look comes in through setState.
 */
#include "widgets/thread/reply_action_row.h"

#include "theme/app_icons.h"
#include "widgets/thread/count_action_chip.h"
#include "widgets/thread/gift_action_pill.h"
#include "widgets/thread/icon_action_chip.h"
#include "widgets/thread/reply_floor.h"

#include <QEvent>

#include <algorithm>

namespace {

constexpr int kSpacing = 8;

} // namespace

ReplyActionRow::ReplyActionRow(const QString& pid, QWidget* parent)
    : QWidget(parent)
    , m_light(new CountActionChip(appIcons::lightbulbOutline, this))
    , m_viewReplies(new CountActionChip(appIcons::formatQuoteClose, this))
    , m_giftChip(new IconActionChip(appIcons::giftOutline, QStringLiteral("送礼"),
                                    IconActionChip::Kind::neutral, this))
    , m_giftPill(new GiftActionPill(pid, this))
    , m_reply(new IconActionChip(appIcons::commentPlusOutline, QStringLiteral("回复该内容"),
                                 IconActionChip::Kind::primary, this))
{
    setObjectName(QStringLiteral("reply-action-row-") + pid);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_light->setObjectName(QStringLiteral("reply-light-chip-") + pid);
    m_viewReplies->setObjectName(QStringLiteral("reply-view-replies-chip-") + pid);
    m_giftChip->setObjectName(QStringLiteral("reply-gift-chip-") + pid);
    m_reply->setObjectName(QStringLiteral("reply-reply-chip-") + pid);

    connect(m_light, &QAbstractButton::clicked, this, &ReplyActionRow::lightTapped);
    connect(m_viewReplies, &QAbstractButton::clicked, this, &ReplyActionRow::viewRepliesTapped);
    connect(m_giftChip, &QAbstractButton::clicked, this, &ReplyActionRow::giftTapped);
    connect(m_giftPill, &GiftActionPill::giftTapped, this, &ReplyActionRow::giftTapped);
    connect(m_giftPill, &GiftActionPill::refreshTapped, this, &ReplyActionRow::giftRefreshTapped);
    connect(m_reply, &QAbstractButton::clicked, this, &ReplyActionRow::replyTapped);
    // The default state gives the chips their first texts and hides one of the two gift controls,
    // which would otherwise both show.
    setState({});
}

void ReplyActionRow::setState(const ReplyActionRowState& state)
{
    m_state = state;
    const QString lightCount = QString::number(state.lightCount);
    m_light->setGlyph(state.isLighted ? appIcons::lightbulb : appIcons::lightbulbOutline);
    m_light->setCountText(formatCompactCount(state.lightCount));
    m_light->setSelected(state.isLighted);
    m_light->setBusy(state.isLightPending);
    m_light->setToolTip(state.isLighted ? QStringLiteral("已点亮 · 亮了 ") + lightCount
                                        : QStringLiteral("亮了 ") + lightCount);
    m_light->setAccessibleName(m_light->toolTip());

    // visibleChips repeats this condition. If the two differed, arrange would leave a gap for a
    // hidden chip or never place a shown one.
    const bool viewReplies = state.showViewReplies && state.replyNum >= 1;
    m_viewReplies->setCountText(formatCompactCount(state.replyNum));
    m_viewReplies->setToolTip(QStringLiteral("查看回复 ") + QString::number(state.replyNum));
    m_viewReplies->setAccessibleName(m_viewReplies->toolTip());
    m_viewReplies->setVisible(viewReplies);

    m_giftPill->setTotalText(state.giftTotalText);
    m_giftPill->setRefreshing(state.isGiftTotalRefreshing);
    m_giftPill->setVisible(state.showGiftPill);
    m_giftChip->setVisible(!state.showGiftPill);

    updateGeometry();
    // A different set of chips at an unchanged size brings no resize event, so they are placed
    // here directly.
    arrange(width(), true);
}

QList<QWidget*> ReplyActionRow::visibleChips() const
{
    QList<QWidget*> chips{m_light};
    // Decided from the state and not from isVisible(), which is false for the children until the
    // row itself is shown, while sizes can be asked for before that.
    if (m_state.showViewReplies && m_state.replyNum >= 1) {
        chips.append(m_viewReplies);
    }
    chips.append(m_state.showGiftPill ? static_cast<QWidget*>(m_giftPill) : m_giftChip);
    return chips;
}

bool ReplyActionRow::isStackedAt(int width) const
{
    // The light chip and one gift control are in every list, so three means the view-replies chip
    // is there too.
    return width < kStackBelowWidth && visibleChips().size() == 3;
}

int ReplyActionRow::arrange(int width, bool apply) const
{
    const QSize reply = m_reply->sizeHint();
    const bool stacked = isStackedAt(width);
    // Unless stacked, the chips leave room for the reply chip on every line, not just the first.
    // At width 420 with a reply chip 40 wide they wrap at 420 - 8 - 40 = 372: of three chips 150
    // wide, the second ends at 308 and fits, the third would end at 466 and starts a new line.
    const int wrapWidth = stacked ? width : std::max(0, width - kSpacing - reply.width());
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (QWidget* chip : visibleChips()) {
        const QSize size = chip->sizeHint();
        // The first chip of a line is never wrapped, so one wider than the whole row does not
        // leave an empty line above it.
        if (x > 0 && x + size.width() > wrapWidth) {
            x = 0;
            y += rowHeight + kSpacing;
            rowHeight = 0;
        }
        if (apply) {
            chip->setGeometry(QRect(QPoint(x, y), size));
        }
        x += size.width() + kSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    const int chipsHeight = y + rowHeight;
    if (stacked) {
        if (apply) {
            m_reply->setGeometry(
                QRect(QPoint(width - reply.width(), chipsHeight + kSpacing), reply));
        }
        return chipsHeight + kSpacing + reply.height();
    }
    if (apply) {
        m_reply->setGeometry(QRect(QPoint(width - reply.width(), 0), reply));
    }
    return std::max(chipsHeight, reply.height());
}

int ReplyActionRow::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize ReplyActionRow::sizeHint() const
{
    int width = 0;
    for (QWidget* chip : visibleChips()) {
        // The 8 after the last chip is the gap before the reply chip, so at this width the chips
        // just fit on one line. With three chips the sum can still fall below 400, as 88 + 88 + 98
        // + 40 = 314 does; the height then includes the reply chip's own line.
        width += chip->sizeHint().width() + kSpacing;
    }
    width += m_reply->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize ReplyActionRow::minimumSizeHint() const
{
    return {m_reply->sizeHint().width(), m_reply->sizeHint().height()};
}

bool ReplyActionRow::event(QEvent* event)
{
    // With no layout installed, Qt posts this event here when a child's size hint changes. The
    // row's own hint follows from the children's, so its parent is told before they are placed
    // again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange(width(), true);
    }
    return QWidget::event(event);
}

void ReplyActionRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}
