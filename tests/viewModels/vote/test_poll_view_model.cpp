/*
 * Checks how a PollViewModel loads a poll, keeps the user's choice and sends or withdraws a vote,
 * together with the VoteChoice rules it builds on. A model starts in the loading state, load()
 * fetches the poll, and the choice then starts from the recorded vote. Voting and withdrawing
 * share one busy flag, and a switch to another poll makes answers still under way worthless. Held
 * answers let the tests look at the state between request and answer, and the counting service
 * tells when late answers have really been dealt with.
 */
#include "services/vote/vote_service.h"
#include "support/counting_vote_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_vote_routes.h"
#include "support/held_answer.h"
#include "support/try_hang_guard.h"
#include "support/vote_test_data.h"
#include "utils/app_context.h"
#include "viewModels/vote/poll_view_model.h"
#include "viewModels/vote/vote_choice.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using OrderedJson = nlohmann::ordered_json;
using State = FakeVoteState;
using namespace voteTest;

class TestPollViewModel final : public QObject {
    Q_OBJECT

    FakeForumFixture m_forum;
    // Shared with the fake routes, so a change made here during a test shows in the answers that
    // follow.
    std::shared_ptr<FakeVoteState> m_state;
    // Models refer to this service, so each has to be gone before cleanup() resets it; the tests
    // keep them as locals.
    std::unique_ptr<CountingVoteService> m_service;

    // A model whose poll has loaded.
    std::unique_ptr<PollViewModel> loaded(qint64 voteId)
    {
        auto model = std::make_unique<PollViewModel>(*m_service, voteId);
        model->load();
        // QVERIFY returns without a value and so cannot be used in a function with a result. A
        // timeout therefore gives nullptr, and each caller has to check the pointer.
        if (!QTest::qWaitFor([&] { return !model->isLoading(); }, kTryHangGuardMs)) {
            return nullptr;
        }
        return model;
    }

    // Holds the next answer to this request until the gate opens.
    std::shared_ptr<FakeAnswerGate> holdNext(const QByteArray& method, const QString& host,
                                             const QString& path, const OrderedJson& answer)
    {
        return holdNextAnswer(m_forum.server(), method, host, path, FakeHttpResponse::json(answer));
    }

    // Takes a snapshot of the poll as it stands at the call; later changes to m_state do not reach
    // the answer.
    OrderedJson pollAnswer(qint64 id) const
    {
        return OrderedJson{{"code", 200}, {"msg", "success"}, {"data", m_state->pollJson(id)}};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    // The server is reset before the routes are registered, so they are not added to those of the
    // previous row.
    void init()
    {
        m_forum.reset();
        m_state = registerFakeVoteRoutes(m_forum.server(), u"vizu.test"_s);
        m_service = std::make_unique<CountingVoteService>(m_forum.client());
    }

    void cleanup() { m_service.reset(); }

    void choiceRules_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("canVote");
        QTest::addColumn<bool>("busy");
        // An empty list stands for a poll without a recorded vote and becomes std::nullopt in the
        // test.
        QTest::addColumn<QList<qint64>>("recorded");
        QTest::addColumn<QList<qint64>>("taps");
        QTest::addColumn<QList<qint64>>("choice");
        // The options that cannot be tapped after all taps are done.
        QTest::addColumn<QList<qint64>>("blocked");

        // With a limit of 1 a tap on another option swaps the choice, so nothing is blocked even
        // though the limit is reached.
        QTest::newRow("single choice replaces")
            << qint64(1) << true << false << QList<qint64>() << QList<qint64>{1, 2}
            << QList<qint64>{2} << QList<qint64>();
        QTest::newRow("limit 0 is a single choice")
            << qint64(0) << true << false << QList<qint64>() << QList<qint64>{3, 1}
            << QList<qint64>{1} << QList<qint64>();
        QTest::newRow("tapping the chosen one drops it")
            << qint64(1) << true << false << QList<qint64>() << QList<qint64>{2, 2}
            << QList<qint64>() << QList<qint64>();
        // Taps 3, 1 and 5 fill the limit and tap 2 is ignored. Options 2 and 4 are blocked, while
        // the chosen ones stay open because tapping them makes room.
        QTest::newRow("multiple stops at the limit, in the order chosen")
            << qint64(3) << true << false << QList<qint64>() << QList<qint64>{3, 1, 5, 2}
            << QList<qint64>{3, 1, 5} << QList<qint64>{2, 4};
        // Taps 1, 2 and 3 fill the limit, the second tap on 1 leaves 2 and 3, and 4 is then added
        // at the end, which gives 2, 3, 4.
        QTest::newRow("dropping one makes room again")
            << qint64(3) << true << false << QList<qint64>() << QList<qint64>{1, 2, 3, 1, 4}
            << QList<qint64>{2, 3, 4} << QList<qint64>{1, 5};
        QTest::newRow("starts from the recorded vote")
            << qint64(3) << true << false << QList<qint64>{2} << QList<qint64>{4}
            << QList<qint64>{2, 4} << QList<qint64>();
        // The recorded 1 and 2 count towards the limit of 2, so the tap on 3 has no effect.
        QTest::newRow("recorded vote already full")
            << qint64(2) << true << false << QList<qint64>{1, 2} << QList<qint64>{3}
            << QList<qint64>{1, 2} << QList<qint64>{3, 4, 5};
        // Here even the chosen option 2 cannot be dropped, unlike at a full limit.
        QTest::newRow("nothing while busy")
            << qint64(3) << true << true << QList<qint64>{2} << QList<qint64>{1, 2}
            << QList<qint64>{2} << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("nothing when the poll takes no votes")
            << qint64(1) << false << false << QList<qint64>{2} << QList<qint64>{1, 2}
            << QList<qint64>{2} << QList<qint64>{1, 2, 3, 4, 5};
    }

    void choiceRules()
    {
        QFETCH(qint64, limit);
        QFETCH(bool, canVote);
        QFETCH(bool, busy);
        QFETCH(QList<qint64>, recorded);
        QFETCH(QList<qint64>, taps);
        QFETCH(QList<qint64>, choice);
        QFETCH(QList<qint64>, blocked);
        const Vote vote =
            textVote(limit, canVote, recorded.isEmpty() ? std::nullopt : std::optional(recorded));
        VoteChoice state(vote);
        // Blocked taps are passed on as well: toggle() itself has to ignore them and not rely on
        // the caller asking canToggle() first.
        for (const qint64 sort : taps) {
            state.toggle(vote, busy, sort);
        }
        // Compares the order too, since the choice keeps the order of the taps.
        QCOMPARE(state.sorts(), choice);
        QList<qint64> cannot;
        for (qint64 sort = 1; sort <= 5; ++sort) {
            if (!state.canToggle(vote, busy, sort)) {
                cannot.append(sort);
            }
        }
        QCOMPARE(cannot, blocked);
    }

    void choiceTexts_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("hint");
        QTest::newRow("nothing chosen")
            << 0 << qint64(1) << false << u"已选择 0 / 1 项"_s << u"请选择后再确认投票"_s;
        // Shown as "0 / 1", in line with the rule that a limit of 0 is a single choice.
        QTest::newRow("limit 0 counts as 1")
            << 0 << qint64(0) << false << u"已选择 0 / 1 项"_s << u"请选择后再确认投票"_s;
        QTest::newRow("ready") << 2 << qint64(3) << false << u"已选择 2 / 3 项"_s
                               << u"确认后将提交当前选择"_s;
        QTest::newRow("no submit action")
            << 2 << qint64(3) << false << u"已选择 2 / 3 项"_s << u"确认后将提交当前选择"_s;
        // The busy hint takes the place of the one for a ready choice, while the summary stays the
        // same.
        QTest::newRow("busy") << 2 << qint64(3) << true << u"已选择 2 / 3 项"_s
                              << u"正在提交投票结果..."_s;
    }

    void choiceTexts()
    {
        QFETCH(int, chosen);
        QFETCH(qint64, limit);
        QFETCH(bool, busy);
        QTEST(PollViewModel::choiceSummaryText(chosen, limit), "summary");
        QTEST(PollViewModel::choiceHintText(chosen, busy), "hint");
    }

    void loadsThePollAndStartsTheChoiceFromItsRecord_data()
    {
        QTest::addColumn<qint64>("voteId");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QList<qint64>>("choice");
        QTest::addColumn<bool>("canCancel");
        QTest::newRow("not voted yet") << State::textPollId << false << QList<qint64>() << false;
        QTest::newRow("voted and open")
            << State::votedPollId << false << QList<qint64>{2, 3} << true;
        // The recorded option is still shown as chosen, but an ended poll does not let the vote be
        // withdrawn.
        QTest::newRow("ended with a recorded vote")
            << State::endedPollId << false << QList<qint64>{2} << false;
        QTest::newRow("broken") << State::brokenPollId << true << QList<qint64>() << false;
    }

    void loadsThePollAndStartsTheChoiceFromItsRecord()
    {
        QFETCH(qint64, voteId);
        QFETCH(bool, failed);
        PollViewModel model(*m_service, voteId);
        // Already true before load(), so a view never has to show a poll that is neither loading
        // nor loaded.
        QVERIFY(model.isLoading());
        QSignalSpy changed(&model, &PollViewModel::changed);
        model.load();
        // load() gives its first notice before it returns; the second comes with the result,
        // whether it succeeded or failed.
        QCOMPARE(changed.count(), 1);
        QVERIFY(model.isLoading());
        QTRY_VERIFY(!model.isLoading());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(model.hasLoadFailure(), failed);
        QCOMPARE(model.vote().has_value(), !failed);
        QTEST(model.selectedSorts(), "choice");
        QTEST(model.canCancel(), "canCancel");
        QVERIFY(!model.isBusy());
    }

    void votingAndWithdrawingShareTheBusyFlag()
    {
        const std::unique_ptr<PollViewModel> model = loaded(State::multiplePollId);
        QVERIFY(model);
        // An empty choice cannot be submitted.
        QVERIFY(!model->canSubmit());
        model->toggleOption(3);
        model->toggleOption(1);
        QVERIFY(model->canSubmit());
        QCOMPARE(model->choiceSummary(), u"已选择 2 / 3 项"_s);

        // Has to come before holdNext(), because pollJson() is evaluated there and the held answer
        // must already contain the vote.
        m_state->polls[State::multiplePollId].mySorts = {1, 3};
        auto gate = holdNext("POST", kWebHost, kVotePath,
                             OrderedJson{{"code", 1},
                                         {"internalCode", "PC000000"},
                                         {"msg", "ok"},
                                         {"data", m_state->pollJson(State::multiplePollId)}});
        const quint64 revision = model->voteRevision();
        model->submitChoice();
        QVERIFY(model->isBusy());
        QVERIFY(!model->canSubmit());
        // Two of three are chosen, so there would be room for option 5; only the busy flag blocks
        // it.
        QVERIFY(!model->canToggle(5));
        QCOMPARE(model->choiceHint(), u"正在提交投票结果..."_s);
        // A second request and taps are ignored while the first runs.
        model->toggleOption(5);
        model->submitChoice();
        model->cancelVote();
        // Still in the order of the taps, and without the 5 tapped while busy.
        QCOMPARE(model->selectedSorts(), (QList<qint64>{3, 1}));

        gate->release();
        QTRY_VERIFY(!model->isBusy());
        QCOMPARE(m_forum.server().findRequests(kWebHost, kVotePath).size(), 1);
        // The withdrawal asked for while busy was dropped, not put off until the vote had
        // finished.
        QCOMPARE(m_forum.server().findRequests(kApiHost, kCancelPath).size(), 0);
        // Exactly one step for a new recorded vote, and none for the ignored calls.
        QCOMPARE(model->voteRevision(), revision + 1);
        // The choice now follows the record in the answer, 1 and 3, and no longer the tap order 3
        // and 1.
        QCOMPARE(model->selectedSorts(), (QList<qint64>{1, 3}));
        QVERIFY(model->canCancel());
    }

    void failuresAreToldAndKeepThePollAndTheChoice_data()
    {
        QTest::addColumn<qint64>("voteId");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("message");
        QTest::newRow("vote refused with a message")
            << State::multiplePollId << false << u"最多只能选择3项"_s;
        QTest::newRow("withdrawal on HTTP 502")
            << State::votedPollId << true << u"取消投票失败，请稍后重试（502）。"_s;
    }

    void failuresAreToldAndKeepThePollAndTheChoice()
    {
        QFETCH(qint64, voteId);
        QFETCH(bool, cancel);
        const std::unique_ptr<PollViewModel> model = loaded(voteId);
        QVERIFY(model);
        QSignalSpy messages(model.get(), &PollViewModel::messageRequested);
        if (cancel) {
            // Marked as broken only after loaded(), which would otherwise fail as well.
            m_state->brokenPollIds.insert(voteId);
        } else {
            model->toggleOption(2);
            m_forum.server().queueResponses("POST", kWebHost, kVotePath, refusedVoteAnswer());
        }
        // Copied after the tap and before the request, so the choice that has to survive is the
        // one being submitted.
        const Vote before = *model->vote();
        const QList<qint64> choice = model->selectedSorts();
        const quint64 revision = model->voteRevision();
        cancel ? model->cancelVote() : model->submitChoice();
        QVERIFY(model->isBusy());
        QTRY_VERIFY(!model->isBusy());
        // One message for one failure; its text is the only thing that may have changed for the
        // user.
        QCOMPARE(messages.count(), 1);
        QTEST(messages.at(0).at(0).toString(), "message");
        QCOMPARE(*model->vote(), before);
        QCOMPARE(model->selectedSorts(), choice);
        // The revision stands still because no new vote was recorded.
        QCOMPARE(model->voteRevision(), revision);
    }

    void aNewLoadDropsTheAnswersStillOnTheirWay()
    {
        const std::unique_ptr<PollViewModel> model = loaded(State::textPollId);
        QVERIFY(model);
        model->toggleOption(1);
        auto voteGate = holdNext("POST", kWebHost, kVotePath,
                                 OrderedJson{{"code", 1},
                                             {"internalCode", "PC000000"},
                                             {"msg", "ok"},
                                             {"data", m_state->pollJson(State::textPollId)}});
        model->submitChoice();
        QVERIFY(model->isBusy());
        // The vote request must have reached the server before the poll changes, so that its
        // answer is really still on its way.
        QTRY_COMPARE(m_forum.server().findRequests(kWebHost, kVotePath).size(), 1);
        QSignalSpy messages(model.get(), &PollViewModel::messageRequested);

        // Another poll clears the busy flag; its load is still on its way when a third poll
        // is asked for.
        auto loadGate = holdNext("GET", kApiHost, kInfoPath, pollAnswer(State::endedPollId));
        model->setVoteId(State::multiplePollId);
        QVERIFY(!model->isBusy());
        QVERIFY(model->isLoading());
        QVERIFY(!model->vote());
        // One request came from loaded() and one from setVoteId(). Waiting for the second makes
        // sure that it takes the held answer and leaves the regular one to the third poll.
        QTRY_COMPARE(m_forum.server().findRequests(kApiHost, kInfoPath).size(), 2);
        model->setVoteId(State::votedPollId);
        QTRY_VERIFY(!model->isLoading());
        const quint64 revision = model->voteRevision();

        voteGate->release();
        loadGate->release();
        // Both late answers must have been handled before the checks below mean anything. The
        // three loads are the one in loaded() and the two started by setVoteId().
        QTRY_COMPARE(m_service->actionsEnded, 1);
        QTRY_COMPARE(m_service->loadsEnded, 3);
        QCOMPARE(model->voteRevision(), revision);
        QCOMPARE(model->vote()->title, m_state->polls[State::votedPollId].title);
        QVERIFY(!model->isBusy());
        // The dropped vote must not be reported either, as its poll is no longer shown.
        QCOMPARE(messages.count(), 0);
    }

    void theFactoryNeedsAVoteService()
    {
        AppContext context;
        // Without a vote service the factory is empty, so a caller has to test it before calling
        // it.
        QVERIFY(!PollViewModel::factory(context));
        // Registered as VoteService, the base type, although the object is a CountingVoteService.
        // The raw pointer stays owned by m_service, which outlives this local context.
        context.provideValue<VoteService>(m_service.get(), u"VoteService"_s);
        const PollViewModel::Factory make = PollViewModel::factory(context);
        QVERIFY(make);
        const std::unique_ptr<PollViewModel> model = make(State::textPollId);
        QCOMPARE(model->voteId(), State::textPollId);
        // The factory only builds the model; no load() has been called, so it is in its starting
        // state without a poll.
        QVERIFY(model->isLoading());
        QVERIFY(!model->vote());
    }
};

// Creates the application object and runs the private slots as tests. The moc file has to follow
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPollViewModel)
#include "test_poll_view_model.moc"
