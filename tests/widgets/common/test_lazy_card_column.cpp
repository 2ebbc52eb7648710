#include "widgets/common/lazy_card_column.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class Card final : public QWidget {
public:
    Card(int height, QWidget* parent)
        : QWidget(parent)
        , m_height(height)
    {}
    QSize sizeHint() const override { return {100, m_height}; }

private:
    int m_height;
};

// Heights that differ from the column's first guess, so made cards move what follows them.
int heightOf(qsizetype index)
{
    return 90 + int(index % 3) * 40;
}

QStringList keys(int from, int count)
{
    QStringList keys;
    for (int i = from; i < from + count; ++i) {
        keys.append(u"k"_s + QString::number(i));
    }
    return keys;
}

} // namespace

class TestLazyCardColumn final : public QObject {
    Q_OBJECT

    std::unique_ptr<QScrollArea> m_area;
    LazyCardColumn* m_column = nullptr;
    int m_created = 0;
    QList<qsizetype> m_updated;
    // Cards that Tab stops on, as a list's cards are.
    bool m_focusableCards = false;
    // Cards of a fixed height without a size hint of their own, as dividers are.
    bool m_fixedHeightCards = false;
    // How long making a card takes, as a heavy card's making does.
    int m_makingMs = 0;
    // The column (the area's widget) has painted since the flag was last cleared.
    bool m_painted = false;
    QElapsedTimer m_clock;
    struct Made {
        qsizetype index;
        bool afterPaint;
        qint64 atMs;
    };
    QList<Made> m_made;

    QScrollBar* bar() const { return m_area->verticalScrollBar(); }

    // Scrolls to the end; true once the last card is in sight there.
    bool scrolledToEnd()
    {
        bar()->setValue(bar()->maximum());
        const QWidget* last = m_column->cardAt(m_column->count() - 1);
        return last && last->isVisible() && bar()->value() == bar()->maximum();
    }

    // Scrolls the item to the top; true once its card is shown there.
    bool scrolledTo(qsizetype index)
    {
        bar()->setValue(m_column->itemTop(index));
        const QWidget* card = m_column->cardAt(index);
        return card && card->isVisible() && bar()->value() == m_column->itemTop(index);
    }

    // The viewport's y of the card of the item.
    int shownAt(qsizetype index) const
    {
        return m_column->cardAt(index)->mapTo(m_area->viewport(), QPoint(0, 0)).y();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_column) {
            m_painted = m_painted || event->type() == QEvent::Paint;
            return QObject::eventFilter(watched, event);
        }
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) {
            const int width = m_area->viewport()->width();
            m_column->resize(width, m_column->heightForWidth(width));
        }
        return QObject::eventFilter(watched, event);
    }

private Q_SLOTS:
    void init()
    {
        m_created = 0;
        m_focusableCards = false;
        m_fixedHeightCards = false;
        m_makingMs = 0;
        m_updated.clear();
        m_made.clear();
        m_clock.start();
        m_area = std::make_unique<QScrollArea>();
        m_area->setWidgetResizable(false);
        m_column = new LazyCardColumn(
            m_area.get(), {[this](qsizetype index, QWidget* column) -> QWidget* {
                               ++m_created;
                               m_made.append({index, m_painted, m_clock.elapsed()});
                               QElapsedTimer making;
                               making.start();
                               while (making.elapsed() <= m_makingMs) {
                               }
                               if (m_fixedHeightCards) {
                                   auto* card = new QWidget(column);
                                   card->setFixedHeight(heightOf(index));
                                   return card;
                               }
                               auto* card = new Card(heightOf(index), column);
                               if (m_focusableCards) {
                                   card->setFocusPolicy(Qt::TabFocus);
                               }
                               return card;
                           },
                           [this](QWidget*, qsizetype index) { m_updated.append(index); }});
        m_column->setEstimatedHeight(120);
        m_area->setWidget(m_column);
        // As the pages do: the column is as high as its items.
        m_area->viewport()->installEventFilter(this);
        m_area->resize(300, 300);
        m_area->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_area.get()));
    }

    void cleanup() { m_area.reset(); }

    void farCardsGoUnlessKept_data()
    {
        QTest::addColumn<int>("kept");
        QTest::addColumn<bool>("sameCard");
        QTest::newRow("dropped") << 0 << false;
        QTest::newRow("kept") << 50 << true;
    }

    void farCardsGoUnlessKept()
    {
        QFETCH(int, kept);
        QFETCH(bool, sameCard);
        m_column->setKeptCards(kept);
        m_column->setItems(keys(0, 40));
        QTRY_VERIFY(m_column->cardAt(0));
        QPointer<QWidget> first = m_column->cardAt(0);
        QTRY_VERIFY(scrolledToEnd());
        QTRY_VERIFY(sameCard || !first);
        QVERIFY(!m_column->cardAt(0) || m_column->cardAt(0)->isHidden());
        bar()->setValue(0);
        QTRY_VERIFY(m_column->cardAt(0) && m_column->cardAt(0)->isVisible());
        QCOMPARE(m_column->cardAt(0) == first.data(), sameCard);
    }

    // A card that only fixes its height (no size hint) takes that height, so the next one
    // starts below it instead of over it.
    void fixedHeightCardsTakeTheirHeight()
    {
        m_fixedHeightCards = true;
        m_column->setItems(keys(0, 3));
        QTRY_VERIFY(m_column->cardAt(1));
        QTRY_COMPARE(m_column->cardAt(0)->height(), heightOf(0));
        QVERIFY(m_column->itemTop(1) >= m_column->itemTop(0) + heightOf(0));
    }

    // A step of the reader's scrolling makes the cards that come into sight and at most one of
    // those that only come near; the others follow on later turns.
    void scrollStepMakesAtMostOneCardAhead()
    {
        m_column->setItems(keys(0, 40));
        QTRY_VERIFY(m_column->cardAt(0));
        QCoreApplication::processEvents();
        const int before = m_created;
        // In sight after one viewport down: what was near before.
        bar()->setValue(bar()->value() + m_area->viewport()->height());
        QVERIFY(m_created - before <= 1);
        QTRY_VERIFY(m_created - before >= 2);
    }

    // Heavy cards in sight arrive over several turns once a turn has spent its budget, the
    // first at once; without a budget they are all made in the turn the items come.
    void turnBudgetSpreadsHeavyCardsOverTurns_data()
    {
        QTest::addColumn<int>("budgetMs");
        QTest::addColumn<bool>("spread");
        QTest::newRow("no budget") << 0 << false;
        QTest::newRow("budget") << 1 << true;
    }

    void turnBudgetSpreadsHeavyCardsOverTurns()
    {
        QFETCH(int, budgetMs);
        QFETCH(bool, spread);
        m_makingMs = 2;
        m_column->setTurnBudget(budgetMs);
        m_column->setItems(keys(0, 12));
        // Three cards or more are in the 300-pixel view.
        QCOMPARE(m_created == 1, spread);
        QCOMPARE(m_column->cardsPending(), spread);
        QTRY_VERIFY(!m_column->cardsPending());
        QVERIFY(m_column->cardAt(0) && m_column->cardAt(1) && m_column->cardAt(2));
        QVERIFY(m_column->cardAt(2)->isVisible());
        QCOMPARE(bar()->value(), 0);
        for (qsizetype i = 0; i + 1 < m_column->count() && m_column->cardAt(i + 1); ++i) {
            QCOMPARE(m_column->cardAt(i + 1)->y() - m_column->cardAt(i)->y(), heightOf(i));
        }
    }

    // A card that goes or hides while it holds the focus leaves the focus to the area: the area
    // stays where the reader scrolled it, and the items can all go at once.
    void focusedCardLeavesTheFocusToTheArea_data() { farCardsGoUnlessKept_data(); }

    void focusedCardLeavesTheFocusToTheArea()
    {
        QFETCH(int, kept);
        m_focusableCards = true;
        m_column->setKeptCards(kept);
        m_area->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_area.get()));
        m_column->setItems(keys(0, 40));
        QTRY_VERIFY(m_column->cardAt(1));
        m_column->cardAt(0)->setFocus(Qt::TabFocusReason);
        QVERIFY(m_column->cardAt(0)->hasFocus());
        QTRY_VERIFY(scrolledToEnd());
        QVERIFY(m_area->hasFocus());
        QCOMPARE(bar()->value(), bar()->maximum());

        QWidget* shown = m_column->cardAt(m_column->count() - 1);
        shown->setFocus(Qt::TabFocusReason);
        m_column->reset(0);
        QVERIFY(m_area->hasFocus());
        QCOMPARE(m_column->cards().size(), 0);
    }

    // Cards made as the reader scrolls, and kept cards shown again, take their place in the Tab
    // walk: it goes through the cards that exist in item order.
    void tabWalksTheCardsInItemOrderWhileScrolling_data() { farCardsGoUnlessKept_data(); }

    void tabWalksTheCardsInItemOrderWhileScrolling()
    {
        QFETCH(int, kept);
        m_focusableCards = true;
        m_column->setKeptCards(kept);
        m_column->setItems(keys(0, 40));
        QTRY_VERIFY(m_column->cardAt(0));
        // As Tab goes: to the next widget in the chain that is shown and takes Tab.
        const auto nextStop = [](QWidget* from) {
            QWidget* next = from->nextInFocusChain();
            while (next != from && (!next->isVisible() || !(next->focusPolicy() & Qt::TabFocus))) {
                next = next->nextInFocusChain();
            }
            return next;
        };
        const auto walksInOrder = [this, &nextStop] {
            QList<QWidget*> shown;
            for (qsizetype i = 0; i < m_column->count(); ++i) {
                if (QWidget* card = m_column->cardAt(i); card && !card->isHidden()) {
                    shown.append(card);
                }
            }
            for (qsizetype i = 1; i < shown.size(); ++i) {
                if (nextStop(shown.at(i - 1)) != shown.at(i)) {
                    return false;
                }
            }
            return shown.size() > 1;
        };
        // Down in small steps, then back up past where the walk began.
        for (int step = 0; step < 30; ++step) {
            bar()->setValue(bar()->value() + 70);
            QCoreApplication::processEvents();
            QVERIFY(walksInOrder());
        }
        for (int step = 0; step < 30; ++step) {
            bar()->setValue(bar()->value() - 70);
            QCoreApplication::processEvents();
            QVERIFY(walksInOrder());
        }
    }

    void cardsOfItemsThatLeaveComeBackByKey_data() { farCardsGoUnlessKept_data(); }

    void cardsOfItemsThatLeaveComeBackByKey()
    {
        QFETCH(int, kept);
        QFETCH(bool, sameCard);
        m_column->setKeptCards(kept);
        m_column->setItems(keys(0, 5));
        QTRY_VERIFY(m_column->cardAt(1));
        QPointer<QWidget> second = m_column->cardAt(1);
        m_column->setItems(keys(100, 5));
        QTRY_VERIFY(m_column->cardAt(0));
        m_updated.clear();
        m_column->setItems(keys(1, 5));
        QTRY_VERIFY(m_column->cardAt(0));
        QCOMPARE(m_column->cardAt(0) == second.data(), sameCard);
        QCOMPARE(m_updated.contains(0), sameCard);
        QVERIFY(m_column->cardAt(0)->isVisible());
    }

    // Items that arrive above the visible part leave what the reader looks at in place, and
    // the cards made at once are those around it.
    void itemsAboveKeepWhatIsInSight()
    {
        m_column->setItems(keys(20, 20));
        QTRY_VERIFY(scrolledTo(3));
        const int before = shownAt(3);
        QPointer<QWidget> shown = m_column->cardAt(3);
        const int created = m_created;
        m_column->setItems(keys(0, 40), LazyCardColumn::Placement::keepInSight);
        QCOMPARE(m_column->cardAt(23), shown.data());
        QVERIFY(m_created - created <= 1);
        // Here the area's widget grows on the next turn, and the view moves with it.
        QTRY_COMPARE(shownAt(23), before);
        QTest::qWait(20);
        QCOMPARE(shownAt(23), before);
    }

    // While idle the missing cards are made, up to the limit, and what the reader looks at
    // stays where it is although the cards above it turn out shorter or taller than guessed.
    void idleMakesCardsAheadUpToTheLimit()
    {
        m_column->setItems(keys(0, 40));
        QTRY_VERIFY(m_column->cardAt(0));
        QTRY_VERIFY(scrolledTo(20));
        const int before = shownAt(20);
        m_column->setKeptCards(30);
        QTRY_COMPARE(m_column->cards().size(), 30);
        QCOMPARE(shownAt(20), before);
        for (qsizetype i = 0; i < m_column->count(); ++i) {
            if (m_column->cardAt(i)) {
                QCOMPARE(m_column->itemTop(i + 1) - m_column->itemTop(i), heightOf(i));
            }
        }
        // Nothing more is made on later turns.
        const int created = m_created;
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_created, created);
    }

    // Making cards ahead holds up neither the first paint of what is in sight nor the reader:
    // it starts once the area has painted the items and the column has been left alone for a
    // pause.
    void cardsAheadWaitForThePaintAndAPause()
    {
        m_column->installEventFilter(this);
        m_column->setKeptCards(30);
        m_painted = false;
        m_made.clear();
        m_clock.start();
        m_column->setItems(keys(0, 40));
        QTRY_COMPARE(m_column->cards().size(), 30);
        // Items from the tenth on lie far below the 300-pixel view: only made ahead.
        qsizetype ahead = 0;
        for (const Made& made : std::as_const(m_made)) {
            if (made.index >= 10) {
                ++ahead;
                QVERIFY(made.afterPaint);
                QVERIFY2(made.atMs >= LazyCardColumn::kBuildAheadPauseMs,
                         qPrintable(QString::number(made.atMs)));
            }
        }
        QVERIFY(ahead > 0);
    }
};

QTEST_MAIN(TestLazyCardColumn)
#include "test_lazy_card_column.moc"
