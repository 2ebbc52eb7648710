/*
 * Runs the whole poll view against a fake forum: a PollViewModel loads and submits through the
 * counting service, VoteWidget shows what the model holds, and the tests click tiles and buttons
 * and read back both. The polls in m_state are what the fake routes answer from, so editing them
 * changes later answers. Queued answers take the place of a route's own, and a gate holds one back
 * so that the state in between can be examined. Such preparations come before the load or click
 * that sends the request.
 */
#include "services/media/image_loader.h"
#include "support/counting_vote_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_vote_routes.h"
#include "support/held_answer.h"
#include "support/try_hang_guard.h"
#include "support/vote_test_data.h"
#include "viewModels/vote/poll_view_model.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/vote/dual_image_vote_option_card.h"
#include "widgets/vote/dual_image_vote_widget.h"
#include "widgets/vote/no_image_vote_widget.h"
#include "widgets/vote/vote_action_bar.h"
#include "widgets/vote/vote_button.h"
#include "widgets/vote/vote_comparison_bar.h"
#include "widgets/vote/vote_image.h"
#include "widgets/vote/vote_option_column.h"
#include "widgets/vote/vote_option_tile.h"
#include "widgets/vote/vote_widget.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using OrderedJson = nlohmann::ordered_json;
using State = FakeVoteState;
using namespace voteTest;

namespace {

// A window with a snack bar host around one poll view.
struct Shown {
    // Owns the poll view and the snack bar host as child widgets, so the plain pointer to the host
    // stays good for as long as this struct lives.
    std::unique_ptr<QWidget> window;
    // Becomes null when a test deletes the view ahead of its window. The helpers below that go
    // through it must not be called after that.
    QPointer<VoteWidget> poll;
    SnackBarHost* snacks = nullptr;

    QString snack() const
    {
        // Empty when no snack bar is up. This touches the host alone, so it still works once the
        // poll view has been deleted.
        return snacks->currentSnackBar() ? snacks->currentSnackBar()->message() : QString();
    }
    VoteOptionTile* tile(qint64 sort) const
    {
        // Looks the tile up by its object name, which carries the option's sort, and gives null
        // when there is no such tile.
        return poll->findChild<VoteOptionTile*>(u"vote-option-%1"_s.arg(sort));
    }
    VoteButton* button(const QString& name) const { return poll->findChild<VoteButton*>(name); }
    QPushButton* retryButton() const
    {
        return poll->findChild<QPushButton*>(u"vote-retry-button"_s);
    }
    PollViewModel* model() const { return poll->model(); }
    VoteActionBar* actionBar() const { return poll->findChild<VoteActionBar*>(); }
    bool isShown(const QString& name) const
    {
        const auto* widget = poll->findChild<QWidget*>(name);
        // A widget that does not exist counts as not shown, so callers need not care whether a
        // part is hidden or was never made. Visibility also requires that its parents are shown.
        return widget && widget->isVisible();
    }
    // In the order in which the options were picked; after an answer, in the order of the poll's
    // record.
    QList<qint64> choice() const { return poll->model()->selectedSorts(); }
};

} // namespace

class TestVoteWidget final : public QObject {
    Q_OBJECT

private:
    // Started once for all tests and reset before each of them.
    FakeForumFixture m_forum;
    // Shared with the routes of the fake forum, so a test can change a poll or mark it as broken
    // while the server runs.
    std::shared_ptr<FakeVoteState> m_state;
    std::unique_ptr<CountingVoteService> m_service;
    std::unique_ptr<ImageLoader> m_images;

    // Opens the view and returns in the same turn, with the load still running. Changes to the
    // first answer must therefore be made before this call, and callers wait for the layout before
    // they touch any tile.
    Shown show(qint64 voteId, int width = 640)
    {
        Shown shown;
        shown.window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(shown.window.get());
        shown.poll = new VoteWidget(std::make_unique<PollViewModel>(*m_service, voteId),
                                    m_images.get(), shown.window.get());
        layout->addWidget(shown.poll);
        // The stretch takes the spare height of the window, so the poll keeps the height it asks
        // for.
        layout->addStretch(1);
        shown.snacks = new SnackBarHost(shown.window.get());
        shown.window->resize(width, 1400);
        shown.window->show();
        return shown;
    }

    // Holds the next answer on this path until the gate opens; it carries the poll as the fake
    // forum holds it by then.
    std::shared_ptr<FakeAnswerGate> holdNext(const QString& host, const QString& path,
                                             const OrderedJson& answer)
    {
        // The answer is already finished JSON when it gets here, so a test edits m_state first and
        // calls this afterwards. Opening the gate later does not read the poll again.
        return holdNextAnswer(m_forum.server(), "POST", host, path, FakeHttpResponse::json(answer));
    }

    OrderedJson voteAnswer(qint64 id) const
    {
        // Voting and withdrawing wrap the poll in different envelopes: a vote answers code 1 with
        // internalCode, a withdrawal answers code 200 with returnCode.
        return OrderedJson{{"code", 1},
                           {"internalCode", "PC000000"},
                           {"msg", "ok"},
                           {"data", m_state->pollJson(id)}};
    }

    OrderedJson cancelAnswer(qint64 id) const
    {
        return OrderedJson{{"code", 200},
                           {"returnCode", "VT000000"},
                           {"msg", "ok"},
                           {"data", m_state->pollJson(id)}};
    }

    static bool waitForLayout(const Shown& shown)
    {
        // The layout view is null until a poll has loaded, and stays null after a failed load. The
        // result is returned for the caller to QVERIFY, because a QVERIFY in here would leave just
        // this helper and let the test run on.
        return QTest::qWaitFor([&] { return shown.poll->layoutView() != nullptr; },
                               kTryHangGuardMs);
    }

private Q_SLOTS:
    // When this fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(m_forum.start()); }

    // Runs before each test and each data row. The exact request counts and the counters of the
    // service start from nothing because of it.
    void init()
    {
        m_forum.reset();
        m_state = registerFakeVoteRoutes(m_forum.server(), kDomain);
        m_service = std::make_unique<CountingVoteService>(m_forum.client());
        m_images = std::make_unique<ImageLoader>(m_forum.endpoints());
    }

    void cleanup()
    {
        // Pictures still on their way finish first; the loader is not torn down mid-load.
        QTRY_COMPARE(m_images->pendingLoadCount(), 0);
        // The views borrow the loader and the service without owning them. They are locals of the
        // test functions and so are gone before this runs.
        m_images.reset();
        m_service.reset();
    }

    void loadsThenShowsTheLayoutThePollNeeds_data()
    {
        QTest::addColumn<qint64>("voteId");
        QTest::addColumn<bool>("dropSecondPicture");
        QTest::addColumn<QString>("layout");
        QTest::newRow("text options") << State::textPollId << false << u"vote-text-layout"_s;
        QTest::newRow("two sides with pictures")
            << State::picturePollId << false << u"vote-dual-layout"_s;
        // One missing picture is enough for the whole poll to fall back to the text layout, even
        // though the other side still has its own.
        QTest::newRow("a picture poll with a side lacking its picture")
            << State::picturePollId << true << u"vote-text-layout"_s;
    }

    void loadsThenShowsTheLayoutThePollNeeds()
    {
        QFETCH(qint64, voteId);
        QFETCH(bool, dropSecondPicture);
        QFETCH(QString, layout);
        if (dropSecondPicture) {
            // Must come before show, which starts the load that carries this poll.
            m_state->polls[voteId].options[1].attachment.clear();
        }
        const Shown shown = show(voteId);
        QCOMPARE(shown.poll->objectName(), u"post-vote-%1"_s.arg(voteId));
        // The event loop has not run since the load began, so the loading state can be checked
        // without a gate.
        QVERIFY(shown.model()->isLoading());
        QVERIFY(shown.isShown(u"vote-loading-card"_s));

        QVERIFY(waitForLayout(shown));
        QCOMPARE(shown.poll->layoutView()->objectName(), layout);
        QVERIFY(!shown.model()->isLoading());
        // The card may outlast the arrival of the layout by a turn, so its removal is waited for.
        QTRY_VERIFY(!shown.poll->findChild<QWidget*>(u"vote-loading-card"_s));
        // The text layout makes no picture widgets at all, even in the row where one option still
        // has a picture.
        QCOMPARE(shown.poll->findChildren<VoteImage*>().isEmpty(), layout == u"vote-text-layout");
        QCOMPARE(shown.poll->layoutView()->vote().title, m_state->polls[voteId].title);
        // The post's column lays it out at the height it asks for.
        QVERIFY(shown.poll->heightForWidth(600) > 200);
    }

    void failedLoadShowsTheErrorCardAndRetries()
    {
        m_state->brokenPollIds.insert(State::textPollId);
        const Shown shown = show(State::textPollId);
        QTRY_VERIFY(shown.model()->hasLoadFailure());
        QVERIFY(shown.isShown(u"vote-load-error"_s));
        QVERIFY(!shown.poll->layoutView());

        // The poll is whole again before the retry. The gate then keeps the second answer back, so
        // that the loading card can be seen in place of the error.
        m_state->brokenPollIds.clear();
        auto gate = std::make_shared<FakeAnswerGate>();
        m_forum.server().queueResponses(
            "GET", kApiHost, kInfoPath,
            FakeHttpResponse::json(OrderedJson{{"code", 200},
                                               {"msg", "success"},
                                               {"data", m_state->pollJson(State::textPollId)}})
                .holdUntil(gate));
        QTest::mouseClick(shown.retryButton(), Qt::LeftButton);
        QVERIFY(shown.model()->isLoading());
        // Retrying clears the failure at once, not when the new answer arrives.
        QVERIFY(!shown.model()->hasLoadFailure());
        QTRY_VERIFY(shown.isShown(u"vote-loading-card"_s));
        gate->release();
        QVERIFY(waitForLayout(shown));
        // The failed load and its retry, and nothing beyond them.
        QCOMPARE(m_forum.server().findRequests(kApiHost, kInfoPath).size(), 2);
    }

    void singleChoiceReplacesTheChosenOption()
    {
        const Shown shown = show(State::textPollId);
        QVERIFY(waitForLayout(shown));
        VoteActionBar* bar = shown.actionBar();
        QVERIFY(bar->isVisible());
        // The poll allows one option, so the count starts at 0 / 1 and there is nothing to submit
        // yet.
        QCOMPARE(bar->summaryText(), u"已选择 0 / 1 项"_s);
        QVERIFY(!bar->submitButton()->isEnabled());
        QVERIFY(!shown.isShown(u"vote-cancel-button"_s));

        QTest::mouseClick(shown.tile(1), Qt::LeftButton);
        // At a limit of 1 a second pick replaces the first one, where a larger limit would refuse
        // it.
        QTest::mouseClick(shown.tile(2), Qt::LeftButton);
        QCOMPARE(shown.choice(), QList<qint64>{2});
        QVERIFY(shown.tile(2)->isChosen());
        QVERIFY(!shown.tile(1)->isChosen());
        QCOMPARE(bar->summaryText(), u"已选择 1 / 1 项"_s);
        QCOMPARE(bar->hintText(), u"确认后将提交当前选择"_s);
        QVERIFY(bar->submitButton()->isEnabled());
    }

    void multipleChoiceStopsAtTheLimit()
    {
        const Shown shown = show(State::multiplePollId);
        QVERIFY(waitForLayout(shown));
        // Picked out of order on purpose: the choice has to keep the order of the clicks, not the
        // order of the options.
        for (const qint64 sort : {2, 4, 1}) {
            QTest::mouseClick(shown.tile(sort), Qt::LeftButton);
        }
        QCOMPARE(shown.choice(), (QList<qint64>{2, 4, 1}));
        QCOMPARE(shown.actionBar()->summaryText(), u"已选择 3 / 3 项"_s);
        // Unchosen tiles are inert; chosen ones can still be dropped.
        QVERIFY(!shown.tile(3)->isToggleable());
        QVERIFY(!shown.tile(5)->isToggleable());
        QTest::mouseClick(shown.tile(3), Qt::LeftButton);
        QCOMPARE(shown.choice(), (QList<qint64>{2, 4, 1}));
        QVERIFY(shown.tile(4)->isToggleable());
        // Dropping 4 leaves 2 and 1 and frees a place, so tile 3 reacts again. It joins at the
        // end, which gives 2, 1, 3.
        QTest::mouseClick(shown.tile(4), Qt::LeftButton);
        QVERIFY(shown.tile(3)->isToggleable());
        QTest::mouseClick(shown.tile(3), Qt::LeftButton);
        QCOMPARE(shown.choice(), (QList<qint64>{2, 1, 3}));
    }

    void pollsThatTakeNoVotes_data()
    {
        QTest::addColumn<qint64>("voteId");
        QTest::addColumn<int>("canVote"); // -1: as the forum says
        QTest::addColumn<bool>("actionBar");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("lastPill");
        QTest::addColumn<QList<qint64>>("choice");
        QTest::newRow("ended with a recorded vote")
            << State::endedPollId << -1 << false << false << u"投票已结束"_s << QList<qint64>{2};
        QTest::newRow("voted and still open") << State::votedPollId << -1 << false << true
                                              << u"2099-03-15 20:00:00"_s << QList<qint64>{2, 3};
        // The same poll as in the row above, but with canVote forced to true: the recorded vote
        // can be withdrawn while the action bar stays in use.
        QTest::newRow("voted and still taking votes")
            << State::votedPollId << 1 << true << true << u"2099-03-15 20:00:00"_s
            << QList<qint64>{2, 3};
    }

    void pollsThatTakeNoVotes()
    {
        QFETCH(qint64, voteId);
        QFETCH(int, canVote);
        QFETCH(QList<qint64>, choice);
        // Only the row that forces canVote queues an answer of its own; with -1 the route answers
        // with the stored poll. It is queued before show, because the load starts there.
        if (canVote >= 0) {
            OrderedJson data = m_state->pollJson(voteId);
            data["canVote"] = canVote == 1;
            m_forum.server().queueResponses(
                "GET", kApiHost, kInfoPath,
                FakeHttpResponse::json(
                    OrderedJson{{"code", 200}, {"msg", "success"}, {"data", data}}));
        }
        const Shown shown = show(voteId);
        QVERIFY(waitForLayout(shown));
        QTEST(shown.actionBar()->isVisible(), "actionBar");
        QTEST(shown.isShown(u"vote-cancel-button"_s), "cancel");
        // The last pill is the deadline, or the closing notice once the poll has ended.
        QTEST(shown.poll->findChildren<PillBadge*>().constLast()->text(), "lastPill");
        QCOMPARE(shown.choice(), choice);
        // The rows with -1 are both polls that take no more votes, so only a forced 1 leaves the
        // tiles open for choosing.
        const bool resultsMode = canVote != 1;
        for (const VoteOptionTile* tile : shown.poll->findChildren<VoteOptionTile*>()) {
            QCOMPARE(tile->isResultsMode(), resultsMode);
            QCOMPARE(tile->isChosen(), choice.contains(tile->option().sort));
            // In an open poll an unchosen tile reacts only while the limit leaves room, so this
            // test does not judge it. A chosen tile can always be dropped there, and in results
            // mode no tile reacts.
            if (resultsMode || tile->isChosen()) {
                QCOMPARE(tile->isToggleable(), !resultsMode);
            }
        }
    }

    // A hostile poll of 10,000 options, some with pictures at file: and javascript: addresses.
    // Only the options in view and around them have tiles, a few more each turn, the first at
    // once; the others are measured a share at a time, and a tile made later stands where its
    // row was measured to be. The results after a vote reach the tiles there are at once.
    void aHugePollMakesTilesOnlyAroundTheView()
    {
        constexpr qint64 kHugePollId = 7886201;
        constexpr int kOptions = 10'000;
        // Far fewer than the options: a few screens of tiles.
        constexpr int kFewTiles = 300;
        State::Poll huge;
        huge.title = u"一万个选项"_s;
        huge.userOptionLimit = 3;
        huge.endTimeStr = u"2099-01-01 00:00:00"_s;
        // The three kinds of attachment take turns: sort 3 gets a file: address, sort 4 a
        // javascript: address and sort 5 none.
        for (qint64 sort = 1; sort <= kOptions; ++sort) {
            const QString attachment = sort % 3 == 0   ? u"file:///etc/passwd"_s
                                       : sort % 3 == 1 ? u"javascript:alert(1)"_s
                                                       : QString();
            // Some options wrap to several lines.
            huge.options.append({sort, u"选项 %1 "_s.arg(sort).repeated(1 + int(sort % 5) * 6),
                                 sort % 7, attachment});
        }
        // Must be in place before the model below asks for it.
        m_state->polls.insert(kHugePollId, huge);

        auto owned = std::make_unique<PollViewModel>(*m_service, kHugePollId);
        // Taken before the ownership moves into the poll view, so the test can still reach the
        // model.
        PollViewModel& model = *owned;
        QScrollArea window;
        // The poll takes the width of the viewport and grows in height with its rows, which sets
        // the range of the scroll bar.
        window.setWidgetResizable(true);
        auto* poll = new VoteWidget(std::move(owned), m_images.get());
        window.setWidget(poll);
        window.resize(640, 800);
        window.show();
        // Counted in the turn in which the poll view shows the model's news.
        const auto textLayout = [poll] {
            return qobject_cast<NoImageVoteWidget*>(poll->layoutView());
        };
        // Minus one means not counted yet. Each value is taken at the first fitting change, so
        // later turns cannot cover up a slow start.
        int madeAtOnce = -1;
        int resultsAtOnce = -1;
        int tilesAtResults = -1;
        std::optional<quint64> submittedRevision;
        // Connected after the poll view was built. Qt calls slots in the order of their
        // connection, so any slot the view connected while it was built has already run when this
        // one counts.
        connect(&model, &PollViewModel::changed, poll, [&] {
            NoImageVoteWidget* text = textLayout();
            if (!text) {
                return;
            }
            if (madeAtOnce < 0) {
                madeAtOnce = int(text->tiles().size());
            }
            // Changes that leave the vote revision as it was, such as turning busy, do not count;
            // the first one with a new revision carries the answered poll.
            if (submittedRevision && model.voteRevision() != *submittedRevision &&
                resultsAtOnce < 0) {
                const QList<VoteOptionTile*> tiles = text->tiles();
                tilesAtResults = int(tiles.size());
                resultsAtOnce =
                    int(std::count_if(tiles.cbegin(), tiles.cend(), [](const VoteOptionTile* tile) {
                        return tile->isResultsMode();
                    }));
            }
        });
        QTRY_VERIFY(textLayout());
        NoImageVoteWidget* text = textLayout();
        VoteOptionColumn* column = text->column();
        // The first batch appears in the same turn as the layout itself and is exactly one turn's
        // share.
        QCOMPARE(madeAtOnce, VoteOptionColumn::viewsMadePerTurn);
        QTRY_VERIFY_WITH_TIMEOUT(text->isComplete(), 60000);
        // Every option has a row, although only a fraction of them have tiles.
        QCOMPARE(column->rowCount(), qsizetype(kOptions));
        QTRY_VERIFY(text->tile(1) && text->tile(2) && text->tile(3));
        // Counts the live child widgets and not the layout's own list, so a tile that was dropped
        // from the list but never deleted would show up here.
        QVERIFY2(text->findChildren<VoteOptionTile*>().size() < kFewTiles,
                 qPrintable(QString::number(text->findChildren<VoteOptionTile*>().size())));
        // Every row measured: the column is as tall as its rows.
        QTRY_COMPARE(column->height(), column->rowRect(kOptions - 1).bottom() + 1);

        // The end of the poll in view: its tiles come, standing where their rows are; the
        // first ones are let go of.
        // The end as the scroll area knows it, once its range has caught up with the column.
        const auto atTheEnd = [&window, text] {
            QScrollBar* bar = window.verticalScrollBar();
            // The maximum can still grow while the column settles, so the bar is set to the
            // current one on each call.
            bar->setValue(bar->maximum());
            return text->tile(kOptions) != nullptr;
        };
        // QTRY_VERIFY calls this again and again, and each attempt scrolls anew until the last
        // tile exists.
        QTRY_VERIFY(atTheEnd());
        VoteOptionTile* last = text->tile(kOptions);
        for (const qint64 sort : {kOptions - 6, kOptions - 1, kOptions}) {
            QTRY_VERIFY(text->tile(sort));
            // Sorts start at 1 and rows at 0, so option 10000 stands in row 9999.
            QCOMPARE(text->tile(sort)->geometry(), column->rowRect(sort - 1));
        }
        // Tiles far from the view are deleted, so tile 1 is looked up afresh and not through a
        // pointer kept from before.
        QTRY_VERIFY(!text->tile(1));
        QVERIFY(text->findChildren<VoteOptionTile*>().size() < kFewTiles);
        QTest::mouseClick(last, Qt::LeftButton);
        QVERIFY(last->isChosen());
        QCOMPARE(model.selectedSorts(), QList<qint64>{qint64(kOptions)});

        // The answered poll: every tile there is shows the results at once.
        submittedRevision = model.voteRevision();
        model.submitChoice();
        QTRY_VERIFY(resultsAtOnce >= 0);
        // The two counts come from the same turn, so equality means that no tile still showed the
        // old state when the answer arrived. The check that follows rules out an empty match of 0
        // and 0.
        QCOMPARE(resultsAtOnce, tilesAtResults);
        QVERIFY(resultsAtOnce > 0);
        // The layout has to finish again after the answer. Only then is the end scrolled to once
        // more and are the geometries compared.
        QTRY_VERIFY_WITH_TIMEOUT(text->isComplete(), 60000);
        for (const VoteOptionTile* tile : text->tiles()) {
            QVERIFY(tile->isResultsMode());
        }
        QTRY_VERIFY(atTheEnd());
        QVERIFY(text->tile(kOptions)->isChosen());
        QVERIFY(text->tile(kOptions)->isResultsMode());
        QTRY_COMPARE(text->tile(kOptions)->geometry(), column->rowRect(kOptions - 1));
        QTRY_COMPARE(column->height(), column->rowRect(kOptions - 1).bottom() + 1);
    }

    void voteAndWithdrawShareOneBusyFlag()
    {
        const Shown shown = show(State::multiplePollId);
        QVERIFY(waitForLayout(shown));
        QTest::mouseClick(shown.tile(3), Qt::LeftButton);
        QTest::mouseClick(shown.tile(1), Qt::LeftButton);

        // The queued answer stands in for the route, which would otherwise record the vote, so the
        // new state is entered by hand: options 1 and 3 gain a vote each. This must precede
        // holdNext, whose answer is built from it.
        State::Poll& poll = m_state->polls[State::multiplePollId];
        poll.mySorts = {1, 3};
        poll.options[0].votes += 1;
        poll.options[2].votes += 1;
        auto voteGate = holdNext(kWebHost, kVotePath, voteAnswer(State::multiplePollId));
        VoteButton* submit = shown.actionBar()->submitButton();
        QTest::mouseClick(submit, Qt::LeftButton);
        // The gate is still closed, so everything down to its release sees the vote under way.
        QVERIFY(shown.model()->isBusy());
        QCOMPARE(submit->currentLabel(), u"提交中..."_s);
        QVERIFY(!submit->isEnabled());
        QCOMPARE(shown.actionBar()->hintText(), u"正在提交投票结果..."_s);
        for (const VoteOptionTile* tile : shown.poll->findChildren<VoteOptionTile*>()) {
            QVERIFY(!tile->isToggleable());
        }
        // Taps and a second vote are ignored while the first one runs.
        QTest::mouseClick(shown.tile(5), Qt::LeftButton);
        // Calling the model directly goes around the disabled button and tiles: the model itself
        // has to refuse a second vote and a withdrawal while it is busy.
        shown.model()->submitChoice();
        shown.model()->cancelVote();
        QCOMPARE(shown.choice(), (QList<qint64>{3, 1}));
        // The request leaves through the event loop, so its arrival is waited for.
        QTRY_COMPARE(m_forum.server().findRequests(kWebHost, kVotePath).size(), 1);

        voteGate->release();
        QTRY_VERIFY(!shown.model()->isBusy());
        // Counted again after the end, in case a refused action had merely been put off until the
        // model was free.
        QCOMPARE(m_forum.server().findRequests(kWebHost, kVotePath).size(), 1);
        QCOMPARE(m_forum.server().findRequests(kApiHost, kCancelPath).size(), 0);
        // The options were clicked as 3, 1 but are sent in ascending order, and the poll's id goes
        // out as a string.
        QCOMPARE(m_forum.server().lastRequest(kWebHost, kVotePath)->body,
                 QByteArray(R"({"voteId":"7880022","sortList":[1,3]})"));
        // The answered poll replaces the old one and the choice starts from its record.
        QVERIFY(!shown.model()->vote()->canVote);
        QCOMPARE(shown.choice(), (QList<qint64>{1, 3}));
        QVERIFY(shown.tile(1)->isResultsMode());
        // Option 1 had 210 votes before the one added above.
        QCOMPARE(shown.tile(1)->option().optionVoteCount, qint64(211));
        QVERIFY(!shown.actionBar()->isVisible());
        VoteButton* cancel = shown.button(u"vote-cancel-button"_s);
        QVERIFY(cancel->isVisible());
        QVERIFY(shown.snack().isEmpty());

        // Takes the recorded vote back in the same way, again before the held answer is built.
        poll.mySorts.clear();
        poll.options[0].votes -= 1;
        poll.options[2].votes -= 1;
        auto cancelGate = holdNext(kApiHost, kCancelPath, cancelAnswer(State::multiplePollId));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(shown.model()->isBusy());
        QCOMPARE(cancel->currentLabel(), u"取消中..."_s);
        QVERIFY(!cancel->isEnabled());
        // The second click lands on a disabled button; the single request counted below shows that
        // it had no effect.
        QTest::mouseClick(cancel, Qt::LeftButton);
        cancelGate->release();
        QTRY_VERIFY(!shown.model()->isBusy());
        QCOMPARE(m_forum.server().findRequests(kApiHost, kCancelPath).size(), 1);
        QVERIFY(shown.model()->vote()->canVote);
        QVERIFY(shown.choice().isEmpty());
        QVERIFY(shown.actionBar()->isVisible());
        QVERIFY(!shown.isShown(u"vote-cancel-button"_s));
        QVERIFY(shown.tile(1)->isToggleable());
    }

    void focusStaysInThePollAfterVotingAndWithdrawing()
    {
        // The poll in a scrolling page with a control far below it.
        QScrollArea page;
        // The scroll area takes ownership in setWidget, and the column owns the poll and the
        // distant button.
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        auto* poll = new VoteWidget(
            std::make_unique<PollViewModel>(*m_service, State::multiplePollId), m_images.get());
        layout->addWidget(poll);
        layout->addSpacing(3000);
        layout->addWidget(new QPushButton(u"下一条"_s));
        page.setWidgetResizable(true);
        page.setWidget(column);
        page.resize(640, 900);
        page.show();
        page.activateWindow();
        // QApplication has no focus widget unless a window is active, so the focus checks would
        // fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QVERIFY(QTest::qWaitFor([poll] { return poll->layoutView() != nullptr; }, kTryHangGuardMs));
        const auto focusInPoll = [poll] {
            // Having no focus at all counts as a failure too.
            const QWidget* focused = QApplication::focusWidget();
            return focused && (focused == poll || poll->isAncestorOf(focused));
        };
        QTest::mouseClick(poll->findChild<VoteOptionTile*>(u"vote-option-1"_s), Qt::LeftButton);

        VoteButton* submit = poll->findChild<VoteActionBar*>()->submitButton();
        // Submitting disables the very button that has the focus. Qt would then hand the focus to
        // the next control, which could be the one far below, and the page would scroll to it.
        submit->setFocus();
        QTest::keyClick(submit, Qt::Key_Space);
        QVERIFY(poll->model()->isBusy());
        QVERIFY(focusInPoll());
        QTRY_VERIFY(!poll->model()->isBusy());
        QVERIFY(!poll->model()->vote()->canVote);
        QVERIFY(focusInPoll());
        // The page has not moved, so the focus did not pass through the control below even for a
        // moment that ended back in the poll.
        QCOMPARE(page.verticalScrollBar()->value(), 0);

        auto* cancel = poll->findChild<VoteButton*>(u"vote-cancel-button"_s);
        // The same danger from the other side: the cancel button is disabled first and then
        // hidden, while it is the one with the focus.
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Space);
        QVERIFY(poll->model()->isBusy());
        QVERIFY(focusInPoll());
        QTRY_VERIFY(!poll->model()->isBusy());
        QVERIFY(!cancel->isVisible());
        QVERIFY(focusInPoll());
        QCOMPARE(page.verticalScrollBar()->value(), 0);
    }

    void failedVoteKeepsThePollAndTheChoice_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused with a message") << u"refused"_s << u"最多只能选择3项"_s;
        // The status is named in the text only when the answer has a failing one. A page that is
        // merely not JSON gets the general wording.
        QTest::newRow("HTTP 502") << u"502"_s << u"投票失败，请稍后重试（502）。"_s;
        QTest::newRow("not JSON") << u"html"_s << u"投票失败，请稍后重试。"_s;
    }

    void failedVoteKeepsThePollAndTheChoice()
    {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        const Shown shown = show(State::multiplePollId);
        QVERIFY(waitForLayout(shown));
        // A copy, not a reference, so that the comparison after the failure can notice a change to
        // the model's poll.
        const Vote before = *shown.model()->vote();
        QTest::mouseClick(shown.tile(2), Qt::LeftButton);
        if (answer == u"refused") {
            m_forum.server().queueResponses("POST", kWebHost, kVotePath, refusedVoteAnswer());
        } else if (answer == u"502") {
            // Marked as broken only after the poll has loaded, so the vote fails and the load does
            // not.
            m_state->brokenPollIds.insert(State::multiplePollId);
        } else {
            m_forum.server().queueResponses("POST", kWebHost, kVotePath,
                                            FakeHttpResponse::html("<html>维护中</html>"));
        }
        QTest::mouseClick(shown.actionBar()->submitButton(), Qt::LeftButton);
        QVERIFY(shown.model()->isBusy());
        QTRY_VERIFY(!shown.model()->isBusy());
        QCOMPARE(shown.snack(), message);
        QCOMPARE(*shown.model()->vote(), before);
        // The choice survives the failure and the button is enabled again, so the user can simply
        // try once more.
        QCOMPARE(shown.choice(), QList<qint64>{2});
        QVERIFY(shown.actionBar()->submitButton()->isEnabled());
    }

    void lateAnswersAreDropped()
    {
        // A vote answered after the view is gone: no snack bar, nothing touched.
        Shown gone = show(State::textPollId);
        QVERIFY(waitForLayout(gone));
        QTest::mouseClick(gone.tile(1), Qt::LeftButton);
        auto voteGate = holdNext(kWebHost, kVotePath, voteAnswer(State::textPollId));
        QTest::mouseClick(gone.actionBar()->submitButton(), Qt::LeftButton);
        // The vote must have reached the server before the view is deleted, or there would be no
        // late answer to drop.
        QTRY_COMPARE(m_forum.server().findRequests(kWebHost, kVotePath).size(), 1);
        // Only the poll view goes. The window and its snack bar host stay, so a message shown by
        // mistake would still be seen.
        delete gone.poll.data();
        voteGate->release();
        // Tells that the answer has really come back; without it the empty snack bar would prove
        // nothing.
        QTRY_COMPARE(m_service->actionsEnded, 1);
        QVERIFY(gone.snack().isEmpty());

        // A poll answered after the view moved to another poll.
        auto loadGate = std::make_shared<FakeAnswerGate>();
        // The held answer carries the ended poll, although the text poll is asked for. Were it
        // applied late, both the title and canVote would give it away.
        m_forum.server().queueResponses(
            "GET", kApiHost, kInfoPath,
            FakeHttpResponse::json(OrderedJson{{"code", 200},
                                               {"msg", "success"},
                                               {"data", m_state->pollJson(State::endedPollId)}})
                .holdUntil(loadGate));
        const Shown moved = show(State::textPollId);
        // One load came from the first view and one from this. Waiting for the second makes sure
        // that it takes the held answer, and not the load of the next poll.
        QTRY_COMPARE(m_forum.server().findRequests(kApiHost, kInfoPath).size(), 2);
        // Moves the same widget to another poll while its first load is still open; the object
        // name follows at once.
        moved.poll->setVoteId(State::multiplePollId);
        QCOMPARE(moved.poll->objectName(), u"post-vote-7880022"_s);
        QVERIFY(moved.model()->isLoading());
        QVERIFY(waitForLayout(moved));
        loadGate->release();
        // Three loads in all: the first view's, the one for the new poll and the held one, which
        // ends last.
        QTRY_COMPARE(m_service->loadsEnded, 3);
        QCOMPARE(moved.model()->vote()->title, m_state->polls[State::multiplePollId].title);
        QVERIFY(moved.model()->vote()->canVote);
    }

    void pictureSidesVoteAndCompare()
    {
        const Shown shown = show(State::picturePollId);
        QVERIFY(waitForLayout(shown));
        auto* layout = qobject_cast<DualImageVoteWidget*>(shown.poll->layoutView());
        QVERIFY(layout);
        DualImageVoteOptionCard* left = layout->leftCard();
        DualImageVoteOptionCard* right = layout->rightCard();
        QCOMPARE(left->option().sort, qint64(1));
        QCOMPARE(left->tone(), voteStyle::Tone::leading);
        QCOMPARE(right->tone(), voteStyle::Tone::trailing);
        // Both pictures are waited for, so that the checks on the left one concern a finished
        // load.
        QTRY_VERIFY(!left->image()->isLoading() && !right->image()->isLoading());
        QVERIFY(!left->image()->isBroken());
        // The picture takes 4 : 5 of the card's width.
        QCOMPARE(left->image()->height(), qRound(left->width() / 0.8));
        // The comparison appears only together with the results, so the standing is not shown
        // before the vote.
        QVERIFY(!layout->comparisonBar()->isVisible());

        QTest::mouseClick(right, Qt::LeftButton);
        // The limit is 1, so the left side replaces the right one. The other side could still be
        // chosen instead, which is why neither shows the limit hint.
        QTest::mouseClick(left, Qt::LeftButton);
        QCOMPARE(shown.choice(), QList<qint64>{1});
        QVERIFY(!left->showsLimitHint() && !right->showsLimitHint());

        // The left side goes from 352 to 353 votes before the held answer is built; the comparison
        // below reads 353 : 288.
        State::Poll& poll = m_state->polls[State::picturePollId];
        poll.mySorts = {1};
        poll.options[0].votes += 1;
        auto gate = holdNext(kWebHost, kVotePath, voteAnswer(State::picturePollId));
        QTest::mouseClick(shown.actionBar()->submitButton(), Qt::LeftButton);
        // Nothing can be chosen while the vote runs: the unchosen side says so.
        QVERIFY(right->showsLimitHint());
        // The chosen side never carries the hint here, only the one that cannot be picked.
        QVERIFY(!left->showsLimitHint());
        gate->release();
        QTRY_VERIFY(!shown.model()->isBusy());

        VoteComparisonBar* comparison = layout->comparisonBar();
        // The same layout object is used as before the vote: the answer updates the view in place,
        // so the pointers to its cards stay valid.
        QVERIFY(comparison->isVisible());
        QCOMPARE(comparison->leftWeight(), qint64(353));
        QCOMPARE(comparison->rightWeight(), qint64(288));
        QVERIFY(comparison->isLeftChosen() && !comparison->isRightChosen());
        QVERIFY(left->isChosen());
        QVERIFY(!right->showsLimitHint());
        QVERIFY(shown.isShown(u"vote-cancel-button"_s));
    }
};

QTEST_MAIN(TestVoteWidget)
#include "test_vote_widget.moc"
