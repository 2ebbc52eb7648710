#pragma once

#include "models/composer/thread_publish_options.h"

#include <QWidget>

class DestinationCardsCanvas;
class DestinationOptionCard;
class QBoxLayout;
class QScrollArea;

// Where the thread goes: the main board card ("主版", object name
// "thread_publish_destination_main") and the theater card ("剧场", the puppet picture and its
// description, "thread_publish_destination_theater"). From 720 pixels of width on they stand
// side by side, 16 apart, sharing the height; narrower they are stacked 16 apart at full width
// and scroll. A tap on a card only asks for it (destinationChosen); the owner sets it.
class DestinationSelector final : public QWidget {
    Q_OBJECT

public:
    static constexpr int wideLayoutMinWidth = 720;

    explicit DestinationSelector(ThreadPublishDestination destination, QWidget* parent = nullptr);

    ThreadPublishDestination destination() const { return m_destination; }
    void setDestination(ThreadPublishDestination destination);
    DestinationOptionCard* card(ThreadPublishDestination destination) const;
    bool isWideLayout() const { return m_wide; }
    QScrollArea* scrollArea() const { return m_scroll; }

Q_SIGNALS:
    void destinationChosen(ThreadPublishDestination destination);
    // The theater description's link was tapped.
    void theaterExplanationLinkTapped();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool wide);

    ThreadPublishDestination m_destination;
    bool m_wide = false;
    QScrollArea* m_scroll;
    DestinationCardsCanvas* m_canvas;
    QBoxLayout* m_cards;
    DestinationOptionCard* m_main;
    DestinationOptionCard* m_theater;
};
