#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;
class QTimer;

// A column of cards inside a scroll area of which only the cards near the visible part exist,
// so a list of thousands of items costs no more per event-loop turn than a screenful.
//
// Each item has a key. A card is made when its item comes within half a viewport of the visible
// part and goes when it is more than a viewport and a half away. Items without a card count
// with the height their card had last, or else the average of the heights measured so far (the
// first guess before any). When cards above the visible part turn out taller or shorter than
// counted, the scroll position moves with them, so what the reader looks at stays in place;
// new items leave the scroll position as it is, unless they are set to keep what is in sight.
// A scroll correction that the bar cannot make yet (the area's widget has not grown) waits for
// the next change of the bar's range, and the cards are made where it will land.
// Nothing is made before the column (and what holds it inside the area) has been placed: until
// then where it stands is a guess.
// One pass makes at most kMaxCardsPerPass cards; more wait for the next turn of the event loop.
// A column of heavy cards can also bound the time a turn spends making them (one card at least):
// a window of such cards then arrives over a few turns, and the window paints and takes input in
// between. Once the first window of new items is made, a turn makes every missing card in sight
// but at most one of those only near it, so a step of the reader's scrolling stays within a
// frame; the others follow on later turns.
// Tab walks the cards in item order, right after the stops above the column; a card that hides
// or goes while it holds the focus leaves the focus to the area, which stays where it is.
class LazyCardColumn final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxCardsPerPass = 24;

    struct Delegate {
        // Makes the card of the item at the index, as a child of the column.
        std::function<QWidget*(qsizetype index, QWidget* column)> create;
        // Brings a kept card up to date with the item now at the index; may be empty.
        std::function<void(QWidget* card, qsizetype index)> update;
    };

    // The column must sit inside the area's widget.
    LazyCardColumn(QScrollArea* area, Delegate delegate, QWidget* parent = nullptr);
    ~LazyCardColumn() override;

    void setSpacing(int spacing);
    // The height counted for an item before any card has been measured.
    void setEstimatedHeight(int height);
    // Up to this many cards stay once made (none by default): out of sight they hide instead of
    // going, the cards of items that leave wait by key for their item to come back, and while
    // the reader pauses the cards still missing are made ahead, one per turn of the event loop.
    // Making cards ahead waits until the area has painted what is in sight since the items
    // were last set, and until the column has been left alone (no scroll, tap, wheel, resize
    // or new items) for kBuildAheadPauseMs; any of those puts it off again.
    void setKeptCards(int limit);
    // Once a turn of the event loop has spent this long making cards, the cards still missing
    // wait for the next turn; 0 (the default): no bound but kMaxCardsPerPass.
    void setTurnBudget(int milliseconds);

    static constexpr int kBuildAheadPauseMs = 300;

    // How new items stand against the scroll position.
    enum class Placement {
        // New content: the scroll position stays as it is.
        newContent,
        // What the reader looks at stays in place on the screen: the first item in sight that is
        // still there and still followed by the same item (a heading that gets new items under
        // it has moved away from what it headed), and the cards are made around it, not where
        // the scroll position stood before. For items that arrive above the visible part.
        keepInSight,
    };

    // The items, one key each, in order. Cards whose key is still there are kept and updated;
    // the others go.
    void setItems(const QStringList& keys, Placement placement = Placement::newContent);
    // Count items whose cards are all new.
    void reset(qsizetype count);
    qsizetype count() const { return qsizetype(m_items.size()); }

    // The cards that exist, in item order.
    QList<QWidget*> cards() const;
    // None while the item has no card.
    QWidget* cardAt(qsizetype index) const;
    // The top of the item in the column, counted as described above.
    int itemTop(qsizetype index) const;

    // Makes, drops and places the cards for what is visible now.
    void sync();
    // Cards in or near sight still wait for a later turn of the event loop.
    bool cardsPending() const { return m_syncScheduled; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Item {
        QString key;
        QWidget* card = nullptr;
        // The height counted for the item; -1 until it is first measured or scrolled past.
        int height = -1;
        // The height is its card's.
        bool measured = false;
        // ... at the column's present width.
        bool fresh = false;
        // The card is kept out of sight.
        bool kept = false;
    };

    int countedHeight(const Item& item, int average) const;
    int averageHeight() const;
    int totalHeight() const;
    void dropCard(Item& item);
    // Before a card hides or goes with the focus, the area takes the focus.
    void handFocusToArea(QWidget* card);
    // The area's widget: the ancestor right under the viewport; none when the column is not
    // inside it.
    const QWidget* areaContent() const;
    // The column and its ancestors inside the area have been given their geometry.
    bool placedInArea() const;
    // The area's widget paints whatever in it changes (the viewport under it only where it does
    // not reach): its paints tell that what is in sight has been painted.
    void watchContent();
    void notePaint();
    // The part in sight, once the scroll correction still waiting for room is made. False when
    // the column is not inside its area's widget.
    bool visibleWindow(int& top, int& bottom) const;
    // The first item in sight whose key is in `keys` followed by the same key as now, with its
    // top; -1 when none.
    qsizetype steadyItemInSight(const QHash<QString, qsizetype>& keys, const QStringList& order,
                                int& itemTop) const;
    void syncOnce(bool& madeCards, int& moved);
    // Starts counting the time this turn of the event loop spends making cards.
    void startTurn();
    void markStale();
    void scrollBy(int delta);
    void flushScrollCorrection();
    void scheduleSync();
    // Once the area has painted the items and the reader has left the column alone for a
    // moment.
    void scheduleBuildAhead();
    // The reader did something: making cards ahead waits for a new pause.
    void readerActed();
    void buildAhead();
    qsizetype builtCards() const;
    // Drops cards out of the window, parked first and farthest first, down to the kept limit.
    void trimKept(int keepTop, int keepBottom);
    // Tab walks the cards in item order, right after the stops above the column.
    void orderTabStops();
    // ... with the stops of the card at the index put in their place in that order.
    void placeTabStops(qsizetype index);

    // Of the area; both live as long as the column, which sits inside the area's widget.
    QPointer<QWidget> m_viewport;
    // The area's widget, whose paints the column watches.
    QPointer<QWidget> m_content;
    QPointer<QScrollBar> m_bar;
    Delegate m_delegate;
    std::vector<Item> m_items;
    // Cards of items that left, oldest first; only while cards are kept.
    std::vector<Item> m_parked;
    int m_keptCards = 0;
    int m_turnBudgetMs = 0;
    QTimer* m_buildAheadTimer = nullptr;
    QElapsedTimer m_sinceReader;
    // The area has painted since the items were last set.
    bool m_paintedItems = false;
    bool m_correctingScroll = false;
    int m_spacing = 0;
    int m_estimatedHeight = 120;
    int m_lastTotal = -1;
    int m_pendingScroll = 0;
    // The item kept in place while the items set around it are first made; -1: the first item
    // in sight.
    qsizetype m_heldAnchor = -1;
    bool m_syncing = false;
    bool m_syncAgain = false;
    bool m_syncScheduled = false;
    // The items changed since the last sync that could place cards.
    bool m_newItems = false;
    bool m_synced = false;
    // Cards out of sight that this turn may still make.
    int m_nearBudget = 0;
    // Since the first sync of this turn of the event loop, and the cards made in the turn.
    QElapsedTimer m_turnClock;
    int m_madeInTurn = 0;
    bool m_turnOpen = false;
};
