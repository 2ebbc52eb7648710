/*
 * Drives PagedListBody from a HeldPageList, a page source whose requests wait until the test
 * answers or fails them, so every state between asking and answering can be looked at. A test
 * makes a body, calls load(), then settles the latest request with answerLast() or failLast() and
 * checks which parts are visible. The source also records what was asked: "1" is the first page,
 * and "+2", "+3" and so on are the further ones. The list is new for each test and has to outlive
 * the body, which holds on to it by reference.
 */
#include "support/held_page_source.h"
#include "utils/detach.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/inline_state_row.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/common/scroll_keys.h"
#include "widgets/common/state_panel.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Used both for the cards' size hint and for the estimate given to the body, so the estimate
// matches the cards and the tests can work out in advance how many rows fill a window.
constexpr int kCardHeight = 80;

// A card of a fixed height.
class RowCard final : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {200, kCardHeight}; }
};

// False for a part that was never made as well as for one that is hidden. Tests that care about
// the difference look for the widget with findChild() themselves. The root has to be shown, since
// isVisible() also depends on the parents.
bool shown(const QWidget& root, const QString& name)
{
    const auto* widget = root.findChild<QWidget*>(name);
    return widget && widget->isVisible();
}

} // namespace

class TestPagedListBody final : public QObject {
    Q_OBJECT

    std::unique_ptr<HeldPageList> m_list;
    // The items as they were when the body last asked for its rows. The card callback in
    // ownCardNamesAndFailureTitle() looks its row up here by index.
    QStringList m_rows;

    HeldPageList& list() { return *m_list; }

    // Returns a body that is already shown. By default it names each card after its row key, so
    // row "1.1" can be found as "card-1.1". The caller's pointer goes out of scope before
    // cleanup() destroys the list.
    std::unique_ptr<PagedListBody> shownBody(QSize size = {480, 640})
    {
        PagedListBody::CardFactory factory{
            [this] {
                m_rows = list().items();
                PagedListBody::RowKeys rows;
                for (const QString& row : m_rows) {
                    rows.keys.append(u"card-"_s + row);
                }
                return rows;
            },
            [](qsizetype, QWidget* column) { return new RowCard(column); },
            {}};
        PagedListBody::Metrics metrics;
        metrics.estimatedCardHeight = kCardHeight;
        auto body = std::make_unique<PagedListBody>(list(), std::move(factory), metrics);
        body->resize(size);
        body->show();
        return body;
    }

    // Starts the reload and returns without waiting for it. The request is already held when this
    // returns, so a test can answer it on the next line.
    void load() { detach(list().reload(), nullptr, u"load a list"_s); }

private Q_SLOTS:
    void init() { m_list = std::make_unique<HeldPageList>(); }

    void cleanup()
    {
        // Loads that a test left waiting are finished first, so none is still held when the list
        // is destroyed.
        m_list->answerRest();
        m_list.reset();
    }

    void states_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("part");
        // "none" matches no branch in states(), so the request stays held and the loading part
        // stays on screen.
        QTest::newRow("first page loading") << u"none"_s << u"paged-list-loading"_s;
        QTest::newRow("first page failed") << u"fail"_s << u"paged-list-error"_s;
        QTest::newRow("no rows") << u"empty"_s << u"paged-list-empty"_s;
        QTest::newRow("rows") << u"rows"_s << u"paged-list-rows"_s;
    }
    void states()
    {
        QFETCH(QString, answer);
        QFETCH(QString, part);
        auto body = shownBody();
        // The empty panel needs an action text so that the click further down finds a button; the
        // error panel brings its own. Asking for the panel also makes it, but it stays hidden
        // until the list turns out empty.
        body->emptyPanel()->setAction(u"重新加载"_s);
        load();
        if (answer == u"fail"_s) {
            list().failLast();
        } else if (answer == u"empty"_s) {
            list().answerLast(0, true);
        } else if (answer == u"rows"_s) {
            list().answerLast(2, true);
        }
        // Goes through the four parts each time, so a part left visible next to the right one
        // fails the test too.
        for (const QString& name : {u"paged-list-loading"_s, u"paged-list-error"_s,
                                    u"paged-list-empty"_s, u"paged-list-rows"_s}) {
            QCOMPARE(shown(*body, name), name == part);
        }
        QCOMPARE(shown(*body, u"card-1.1"_s), answer == u"rows"_s);
        QCOMPARE(body->rowCount(), answer == u"rows"_s ? 2 : 0);
        if (answer == u"fail"_s) {
            QCOMPARE(body->errorPanel()->messageLabel()->text(), u"加载失败，请稍后重试。"_s);
            QCOMPARE(body->errorPanel()->actionButton()->text(), u"重试"_s);
        }
        if (answer == u"fail"_s || answer == u"empty"_s) {
            QTest::mouseClick(body->findChild<QWidget*>(part)->findChild<QPushButton*>(),
                              Qt::LeftButton);
            // Both buttons ask for the first page again: these states have no rows, so there is
            // nothing to continue from.
            QCOMPARE(list().asked(), (QStringList{u"1"_s, u"1"_s}));
        }
    }

    // The state panels are made the first time they show: a list whose first page brings rows
    // has no empty or error panel, and a panel set up before it exists shows that setup.
    void partsAreMadeWhenTheyFirstShow()
    {
        // Loading starts before the body exists, so the body has to pick up the state of a list
        // already under way.
        load();
        auto body = shownBody();
        // Hands over the setup without making the panel. Calling emptyPanel() here would make it
        // and spoil the checks below that it doesn't exist yet.
        body->configureEmptyPanel([](StatePanel& empty) { empty.setTitle(u"这里还没有内容"_s); });
        QVERIFY(shown(*body, u"paged-list-loading"_s));
        list().answerLast(30, true);
        QVERIFY(shown(*body, u"paged-list-rows"_s));
        QVERIFY(!shown(*body, u"paged-list-loading"_s));
        QVERIFY(!body->findChild<QWidget*>(u"paged-list-empty"_s));
        QVERIFY(!body->findChild<QWidget*>(u"paged-list-error"_s));

        // Reloaded to nothing: the empty panel, as it was set up.
        load();
        list().answerLast(0, true);
        QVERIFY(shown(*body, u"paged-list-empty"_s));
        QCOMPARE(body->emptyPanel()->titleLabel()->text(), u"这里还没有内容"_s);
        QVERIFY(!body->findChild<QWidget*>(u"paged-list-error"_s));
    }

    // The load-more row shows a further page loading, then its failure with a retry; the end
    // row tells the end of the list.
    void loadMoreAndEndRows()
    {
        auto body = shownBody();
        body->setEndTexts(u"—— 后面没有了 ——"_s, u"上滑加载更多"_s);
        load();
        // Without the second argument the list has more pages to come; with true this page is the
        // last.
        list().answerLast(2);
        // Checked before the event loop turns. Two cards of 80 take 160 of the 640 available, so
        // the next page is asked for soon after, and the load-more row then takes the place of the
        // end row.
        QVERIFY(shown(*body, u"paged-list-end"_s));
        QCOMPARE(body->endRow()->textLabel()->text(), u"上滑加载更多"_s);
        // Two rows do not fill the window: the next page comes by itself.
        QTRY_COMPARE(list().asked(), (QStringList{u"1"_s, u"+2"_s}));
        InlineStateRow* more = body->loadMoreRow();
        QVERIFY(more->isVisible());
        QCOMPARE(more->state(), InlineStateRow::State::loading);
        QVERIFY(!shown(*body, u"paged-list-end"_s));

        list().failLast();
        QCOMPARE(more->state(), InlineStateRow::State::error);
        QCOMPARE(more->titleLabel()->text(), u"加载失败，请稍后重试。"_s);
        QTest::mouseClick(body->findChild<QPushButton*>(u"paged-list-load-more-retry"_s),
                          Qt::LeftButton);
        // The retry asks for page 2 again and keeps the rows already there, instead of starting
        // over at page 1.
        QCOMPARE(list().asked(), (QStringList{u"1"_s, u"+2"_s, u"+2"_s}));

        list().answerLast(2, true);
        QVERIFY(!more->isVisible());
        QVERIFY(shown(*body, u"paged-list-end"_s));
        QCOMPARE(body->endRow()->textLabel()->text(), u"—— 后面没有了 ——"_s);
        QCOMPARE(body->rowCount(), 4);
    }

    // Cards that name themselves keep their names; the failed further page shows the screen's
    // own title in place of the failure's sentence.
    void ownCardNamesAndFailureTitle()
    {
        PagedListBody::CardFactory factory{[this] {
                                               m_rows = list().items();
                                               PagedListBody::RowKeys rows;
                                               for (qsizetype i = 0; i < m_rows.size(); ++i) {
                                                   // The keys are plain positions here and differ from
                                                   // the card names on purpose, so finding "own-1.1"
                                                   // shows that the card's own name was kept.
                                                   rows.keys.append(QString::number(i));
                                               }
                                               return rows;
                                           },
                                           [this](qsizetype index, QWidget* column) {
                                               auto* card = new RowCard(column);
                                               // Relies on the row callback having filled m_rows
                                               // before the cards are made.
                                               card->setObjectName(u"own-"_s + m_rows.at(index));
                                               return card;
                                           },
                                           {},
                                           false};
        PagedListBody body(list(), std::move(factory));
        body.setLoadMoreErrorText(u"继续加载失败"_s);
        body.resize(480, 640);
        body.show();
        load();
        list().answerLast(2);
        QVERIFY(shown(body, u"own-1.1"_s));
        // The second page is asked for by itself because two rows don't fill the window. The wait
        // makes sure failLast() hits that request and not the first page, which is already
        // answered.
        QTRY_COMPARE(list().asked(), (QStringList{u"1"_s, u"+2"_s}));
        list().failLast();
        QCOMPARE(body.loadMoreRow()->state(), InlineStateRow::State::error);
        QCOMPARE(body.loadMoreRow()->titleLabel()->text(), u"继续加载失败"_s);
    }

    void pullToRefreshCanBeOff_data()
    {
        QTest::addColumn<bool>("pull");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void pullToRefreshCanBeOff()
    {
        QFETCH(bool, pull);
        PagedListBody::Metrics metrics;
        metrics.pullToRefresh = pull;
        PagedListBody body(list(),
                           {[this] { return PagedListBody::RowKeys{list().items()}; },
                            [](qsizetype, QWidget* column) { return new RowCard(column); },
                            {}},
                           metrics);
        body.show();
        body.activateWindow();
        // Key presses go by focus, which needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(&body));
        load();
        // Marked as the last page, so no automatic request for more can add to the count checked
        // after F5.
        list().answerLast(2, true);
        QCOMPARE(body.pullToRefresh() != nullptr, pull);
        body.scrollArea()->setFocus();
        QTest::keyClick(body.scrollArea(), Qt::Key_F5);
        // F5 refreshes when pulling is on, which makes two requests. With it off there is no
        // pullToRefresh() object and the key does nothing, so the first load stays the only one.
        QCOMPARE(list().asked().size(), pull ? 2 : 1);
    }

    // In a tall window a short first page is followed by the next ones, one at a time, until
    // the rows fill the viewport; then the reader's scrolling near the end asks for more.
    void fillsATallWindowThenLoadsNearTheEnd()
    {
        auto body = shownBody({480, 2000});
        load();
        list().answerLast(3);
        QTRY_COMPARE(list().asked().size(), 2);
        // The window is still far from full, so these turns would bring out a second request made
        // while page 2 is on its way.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(list().asked(), (QStringList{u"1"_s, u"+2"_s})); // once while it loads

        // Six rows take 480 of 2000, so a third page is asked for. The 30 rows that follow make
        // 36, or 2880, which is more than the window, and the filling stops.
        list().answerLast(3);
        QTRY_COMPARE(list().asked().size(), 3);
        list().answerLast(30);
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(list().asked().size(), 3); // filled
        QCOMPARE(body->rowCount(), 36);

        QScrollBar* bar = body->scrollArea()->verticalScrollBar();
        // The scroll range follows from a later layout. Until it has grown, setting the bar to its
        // maximum would not move it.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QCOMPARE(list().asked().last(), u"+4"_s);
    }

    void keysScroll_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("fromCard");
        // "pages" and "steps" are signed distances from the starting position, negative for up. A
        // non-empty "edge" overrides both and names the end of the list to land on.
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("edge");
        QTest::newRow("page down")
            << int(Qt::Key_PageDown) << false << false << 1 << 0 << QString();
        QTest::newRow("page down from a card")
            << int(Qt::Key_PageDown) << false << true << 1 << 0 << QString();
        QTest::newRow("page up") << int(Qt::Key_PageUp) << false << false << -1 << 0 << QString();
        QTest::newRow("space") << int(Qt::Key_Space) << false << false << 1 << 0 << QString();
        QTest::newRow("shift space") << int(Qt::Key_Space) << true << false << -1 << 0 << QString();
        QTest::newRow("down") << int(Qt::Key_Down) << false << false << 0 << 1 << QString();
        QTest::newRow("up") << int(Qt::Key_Up) << false << true << 0 << -1 << QString();
        QTest::newRow("home") << int(Qt::Key_Home) << false << false << 0 << 0 << u"top"_s;
        QTest::newRow("end") << int(Qt::Key_End) << false << true << 0 << 0 << u"bottom"_s;
    }
    void keysScroll()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(bool, fromCard);
        QFETCH(int, pages);
        QFETCH(int, steps);
        QFETCH(QString, edge);
        auto body = shownBody({480, 400});
        load();
        list().answerLast(40, true);
        QScrollBar* bar = body->scrollArea()->verticalScrollBar();
        // 40 cards of 80 make at least 3200, less a viewport of about 400. Starting at 1000
        // therefore leaves room for a full page in either direction, and no expected value is cut
        // off at an end.
        QTRY_VERIFY(bar->maximum() > 2000);
        bar->setValue(1000);
        // Lets pending layout work run first, to be sure the position holds and the key alone
        // explains any later change.
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 1000);

        QWidget* target = body->scrollArea();
        if (fromCard) {
            // A card from the middle gets the key itself, so the press has to find its way from
            // there to the scroll area.
            target = body->cards().at(body->cards().size() / 2);
        }
        QTest::keyClick(target, Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
        // A page is a little less than the viewport, so part of what was visible before stays in
        // view after the jump.
        const int page = body->scrollArea()->viewport()->height() - ScrollKeys::kPageOverlap;
        const int expected = edge == u"top"_s ? 0
                             : edge == u"bottom"_s
                                 ? bar->maximum()
                                 : 1000 + pages * page + steps * bar->singleStep();
        QCOMPARE(bar->value(), expected);
    }
};

QTEST_MAIN(TestPagedListBody)
#include "test_paged_list_body.moc"
