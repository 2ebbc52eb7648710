/*
 * Shows the two destination cards in a scroll area and switches them between stacked and side by
 * side by the selector's own width. A tap leaves as destinationChosen and changes nothing here;
 * the selection moves when the owner answers with setDestination. The cards sit on a canvas that
 * draws their shadows and repaints around a card when its look changes. Both layouts are built by
 * arrange, which replaces the layout items and keeps the cards.
 */
#include "widgets/composer/publish/destination_selector.h"

#include "widgets/composer/publish/destination_option_card.h"
#include "widgets/composer/publish/destination_option_description.h"

#include <QBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>

namespace {

constexpr int kCardGap = 16;
// Room around the cards for their shadows.
constexpr int kShadowRoomSide = 8;
constexpr int kShadowRoomTop = 4;
constexpr int kShadowRoomBottom = 26;

} // namespace

// Holds the cards and paints their shadows under them.
class DestinationCardsCanvas final : public QWidget {
public:
    using QWidget::QWidget;

    // Registers a card for shadow painting; being a child of the canvas is not enough to get a
    // shadow.
    void addCard(DestinationOptionCard* card)
    {
        m_cards.append(card);
        // The shadow lies outside the card, so the canvas must repaint a larger area. A card of
        // 300 by 100 at (8, 4) gives 380 by 200 from (-32, -36), and Qt clips that to the canvas.
        connect(card, &DestinationOptionCard::lookChanged, this,
                [this, card] { update(card->geometry().adjusted(-40, -40, 40, 60)); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (const DestinationOptionCard* card : m_cards) {
            if (card->isVisible()) {
                painter.save();
                // paintShadow draws with the card's top left corner as origin. The save and
                // restore around it keep one card's offset from adding to the next one's.
                painter.translate(card->pos());
                card->paintShadow(painter);
                painter.restore();
            }
        }
    }

private:
    QList<DestinationOptionCard*> m_cards;
};

DestinationSelector::DestinationSelector(ThreadPublishDestination destination, QWidget* parent)
    : QWidget(parent)
    , m_destination(destination)
{
    setObjectName(QStringLiteral("thread_publish_destination_selector"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("thread_publish_destination_scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_canvas = new DestinationCardsCanvas;

    m_main = new DestinationOptionCard(QStringLiteral("thread_publish_destination_main"),
                                       QStringLiteral("主版"), nullptr,
                                       {appIcons::viewDashboardOutline, {}}, m_canvas);
    auto* description = new DestinationOptionDescription(TextRole::bodyMedium);
    connect(description, &DestinationOptionDescription::linkTapped, this,
            &DestinationSelector::theaterExplanationLinkTapped);
    m_theater = new DestinationOptionCard(QStringLiteral("thread_publish_destination_theater"),
                                          QStringLiteral("剧场"), description,
                                          {0, QStringLiteral(":/assets/puppet.png")}, m_canvas);
    m_canvas->addCard(m_main);
    m_canvas->addCard(m_theater);
    for (const ThreadPublishDestination option :
         {ThreadPublishDestination::mainBoard, ThreadPublishDestination::theater}) {
        connect(card(option), &DestinationOptionCard::tapped, this,
                [this, option] { Q_EMIT destinationChosen(option); });
    }
    // Set directly, because setDestination would return early: m_destination already holds this
    // value.
    m_main->setSelected(destination == ThreadPublishDestination::mainBoard);
    m_theater->setSelected(destination == ThreadPublishDestination::theater);

    m_cards = new QBoxLayout(QBoxLayout::TopToBottom, m_canvas);
    m_cards->setContentsMargins(kShadowRoomSide, kShadowRoomTop, kShadowRoomSide,
                                kShadowRoomBottom);
    m_cards->setSpacing(kCardGap);
    // resizeEvent calls arrange only when the mode changes, and m_wide starts as false, so the
    // stacked layout has to be built here.
    arrange(false);
    // The scroll area takes ownership of the canvas, which was made without a parent, and turns
    // its background fill on; the call that turns it off must therefore come afterwards.
    m_scroll->setWidget(m_canvas);
    // The scroll area fills what it shows; the blurred window shows through here.
    m_canvas->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

DestinationOptionCard* DestinationSelector::card(ThreadPublishDestination destination) const
{
    return destination == ThreadPublishDestination::theater ? m_theater : m_main;
}

void DestinationSelector::setDestination(ThreadPublishDestination destination)
{
    if (destination == m_destination) {
        return;
    }
    m_destination = destination;
    m_main->setSelected(destination == ThreadPublishDestination::mainBoard);
    m_theater->setSelected(destination == ThreadPublishDestination::theater);
}

void DestinationSelector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A width of 719 stacks the cards, 720 puts them side by side.
    const bool wide = event->size().width() >= wideLayoutMinWidth;
    if (wide != m_wide) {
        arrange(wide);
    }
}

void DestinationSelector::arrange(bool wide)
{
    m_wide = wide;
    // Only the layout's items go; the cards stay.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        // takeAt hands the item to the caller. Deleting it frees a widget's layout item, not the
        // widget, and also removes the stretch of an earlier stacked layout, so stretches do not
        // pile up.
        delete item;
    }
    m_cards->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const QSizePolicy::Policy vertical = wide ? QSizePolicy::Expanding : QSizePolicy::Preferred;
    for (DestinationOptionCard* card : {m_main, m_theater}) {
        card->setWideLayout(wide);
        QSizePolicy policy(QSizePolicy::Expanding, vertical);
        // A fresh policy has this flag off. Without copying it, the layout would stop asking the
        // card for the height that suits its width.
        policy.setHeightForWidth(card->sizePolicy().hasHeightForWidth());
        card->setSizePolicy(policy);
        // Side by side, equal stretch factors share out the width. Stacked, a factor of 0 leaves
        // the spare height to the stretch added below, which keeps the cards at the top.
        m_cards->addWidget(card, wide ? 1 : 0);
    }
    if (!wide) {
        m_cards->addStretch(1);
    }
    m_canvas->update();
}
