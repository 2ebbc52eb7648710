/*
 * Drives ThreadDetailViewModel against a scripted service, so that page loads end the way a test
 * says without a request being sent. A test queues outcome words, or holds the answers back, then
 * runs model operations to their end with runTask and compares the recorded calls with what the
 * model shows. The sequences test is table-driven and covers paging, filters and failures; the
 * later functions cover notifications, derived values, one-time messages, cache clearing and loads
 * that overlap or outlive the model. Client and service are rebuilt before each test function and
 * data row, while models are locals that must be gone before the service is replaced.
 */
#include "network/app_http_client.h"
#include "services/thread/thread_detail_service.h"
#include "support/task_runner.h"
#include "viewModels/thread/thread_detail_view_model.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// An answer the test gives when it likes.
class PendingAnswer final : public QObject {
    Q_OBJECT

public:
    // Empty while the answer is outstanding. It has to be set before answered() is emitted,
    // because the waiting load dereferences it once it resumes.
    std::optional<Result<ThreadDetail>> result;

Q_SIGNALS:
    void answered();
};

namespace {

const QString tid = QStringLiteral("4567");
// Compared unchanged with the model's messages, which shows that the service's failure text
// reaches the user as it is.
const QString failureText = QStringLiteral("加载帖子失败: boom");

// Answers loads from a queue of outcomes ("ok", "other" for another board, "fail"), or holds
// them until the test answers.
class ScriptedThreadDetailService final : public ThreadDetailService {
public:
    // The answer object is shared by this record and the suspended load, so answer() can find it
    // by call index and it lives as long as either still needs it.
    struct Call {
        int page;
        std::optional<AuthorIdentity> identity;
        bool force;
        std::shared_ptr<PendingAnswer> pending;
    };

    explicit ScriptedThreadDetailService(AppHttpClient& client)
        : ThreadDetailService(client)
    {}

    // In the order the model asked. The index is what answer() takes, so 0 is the oldest load.
    QList<Call> calls;
    // Taken from the front, one for each call that is not held. Once the list is empty, further
    // calls succeed as "ok".
    QStringList outcomes;
    // Ids handed to clearCache, one entry for each call, so a test also sees a clear that came
    // twice.
    QStringList cleared;
    // While true, loads stay suspended until answer() is called for them, and the outcomes list is
    // left untouched.
    bool holdAnswers = false;
    // Total put into the details that make() builds. The model turns 45 into three pages, as the
    // derivedValues rows show.
    int count = 45;

    // A QCoro task starts running at the call, so the call is recorded before the caller gets the
    // task back. Tests rely on this when they count or answer calls without having awaited
    // anything. The parameters are taken by value because the coroutine may outlive the caller's
    // arguments.
    QCoro::Task<Result<ThreadDetail>> getThreadDetail(QString id, int page,
                                                      std::optional<AuthorIdentity> identity,
                                                      bool force) override
    {
        Q_UNUSED(id);
        // The coroutine keeps its own reference, so the signal's sender stays alive during the
        // wait below.
        auto pending = std::make_shared<PendingAnswer>();
        calls.append(Call{page, identity, force, pending});
        if (!holdAnswers) {
            pending->result =
                make(outcomes.isEmpty() ? QStringLiteral("ok") : outcomes.takeFirst(), page);
        }
        // Waits only when there is no result yet. With a result already set nobody would emit
        // answered(), and the load would hang.
        if (!pending->result) {
            auto answered = qCoro(pending.get(), &PendingAnswer::answered);
            co_await std::move(answered);
        }
        co_return *pending->result;
    }

    void clearCache(const QString& id) override { cleared.append(id); }

    // Ends the held load with that index, in whatever order the test likes. The index must belong
    // to a recorded call, and the answer carries the page that call asked for.
    void answer(int call, const QString& outcome)
    {
        const auto& pending = calls.at(call).pending;
        // Must come before the signal: the load reads the result without checking it after it
        // wakes.
        pending->result = make(outcome, calls.at(call).page);
        Q_EMIT pending->answered();
    }

    // "2,3!,1@puid:12345678": pages asked for, "!" when forced, the filter after "@".
    QString callText() const
    {
        QStringList parts;
        for (const Call& call : calls) {
            QString part = QString::number(call.page);
            if (call.force) {
                part += QLatin1Char('!');
            }
            // The force mark comes before the filter, so a forced load of page 1 with a filter
            // would read "1!@puid:12345678".
            if (call.identity) {
                part += QLatin1Char('@') + call.identity->toString();
            }
            parts.append(part);
        }
        return parts.join(QLatin1Char(','));
    }

private:
    // Only "fail" and "other" are special; another word gives an ordinary success. The failure
    // branch fills in no detail at all, so the model has nothing new to show after it.
    Result<ThreadDetail> make(const QString& outcome, int page) const
    {
        if (outcome == QLatin1String("fail")) {
            return Result<ThreadDetail>::failure(failureText);
        }
        ThreadDetail detail;
        // The model accepts 788 and turns 787 away: the "other" rows end in the error state with
        // no detail.
        detail.topicId = outcome == QLatin1String("other") ? 787 : 788;
        detail.page = page;
        detail.count = count;
        detail.thread.tid = tid;
        // The author gets both kinds of id, so a filter of either kind can be matched against the
        // thread's author, as onlyOp does with the euid.
        detail.thread.meta.author.puid = QStringLiteral("12345678");
        detail.thread.meta.author.euid = QStringLiteral("1234567890123");
        return Result<ThreadDetail>::success(detail);
    }
};

// Turns table text into a filter by cutting off the five-character prefix: "puid:12345678" becomes
// a puid of "12345678". Text with neither prefix, such as the empty string, means no filter.
std::optional<AuthorIdentity> identityFrom(const QString& text)
{
    if (text.startsWith(QLatin1String("puid:"))) {
        return AuthorIdentity::puid(text.mid(5));
    }
    if (text.startsWith(QLatin1String("euid:"))) {
        return AuthorIdentity::euid(text.mid(5));
    }
    return std::nullopt;
}

// Maps one step of a table row to a model call. It is a plain function that hands on the model's
// task, not a coroutine, so the exception for an unknown verb is thrown at the call itself. "jump
// 3" splits into the verb "jump" and the argument "3".
QCoro::Task<> runOperation(ThreadDetailViewModel& model, const QString& operation)
{
    const QStringList words = operation.split(QLatin1Char(' '));
    const QString& verb = words.first();
    // value() gives an empty string when there is no second word, as for "refresh" or "clear",
    // where first() or at() would need one.
    const QString argument = words.value(1);
    if (verb == QLatin1String("initial")) {
        return model.loadInitial();
    }
    if (verb == QLatin1String("refresh")) {
        return model.refresh();
    }
    if (verb == QLatin1String("jump")) {
        return model.jumpToPage(argument.toInt());
    }
    if (verb == QLatin1String("jumpForce")) {
        return model.jumpToPage(argument.toInt(), true);
    }
    if (verb == QLatin1String("filter")) {
        // The argument needs a "puid:" or "euid:" prefix here, since the optional is dereferenced
        // without a check.
        return model.applyAuthorFilter(*identityFrom(argument));
    }
    if (verb == QLatin1String("clear")) {
        return model.clearAuthorFilter();
    }
    throw std::invalid_argument("unknown operation");
}

} // namespace

class TestThreadDetailViewModel final : public QObject {
    Q_OBJECT

private:
    // Declared before the service so that it is destroyed after it; the service is constructed on
    // this client.
    std::unique_ptr<AppHttpClient> m_client;
    std::unique_ptr<ScriptedThreadDetailService> m_service;

    // The defaults give page 1, no filter and no target reply. Models made in one test share the
    // service and the thread id, which theLastModelOfAThreadDropsItsPages depends on.
    std::unique_ptr<ThreadDetailViewModel> model(int page = 1,
                                                 std::optional<AuthorIdentity> identity = {},
                                                 std::optional<QString> target = {})
    {
        return std::make_unique<ThreadDetailViewModel>(identity, page, target, *m_service, tid);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so recorded calls and queued
    // outcomes do not leak from one row to the next.
    void init()
    {
        // Only needed to construct the service's base class. The scripted load does not use it.
        m_client = std::make_unique<AppHttpClient>(
            ForumEndpoints::production(), std::vector<std::shared_ptr<RequestInterceptor>>{});
        m_service = std::make_unique<ScriptedThreadDetailService>(*m_client);
    }

    // Operations and outcomes are lists separated by ";", with one outcome for each load expected
    // to go out. A row with two operations and one outcome therefore states that one of them sends
    // nothing. Calls are written as callText() prints them, and the remaining columns describe the
    // model after the last operation.
    void sequences_data()
    {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<QString>("startFilter");
        QTest::addColumn<QString>("operations");
        QTest::addColumn<QString>("outcomes");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("detailPage"); // -1 without a page
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("error");
        // The message consumeLoadFailureMessage() hands out once. It is filled when a load fails
        // while an earlier page is still shown, and empty when there was no page to fall back to.
        QTest::addColumn<QString>("failureOnce");

        const QString op = QStringLiteral("puid:12345678");
        QTest::newRow("first load") << 3 << ""
                                    << "initial"
                                    << "ok"
                                    << "3"
                                    << "loaded" << 3 << 3 << ""
                                    << ""
                                    << "";
        // There is no earlier page to return to, so the detail stays absent and the failure is
        // told only through errorMessage().
        QTest::newRow("first load fails") << 1 << ""
                                          << "initial"
                                          << "fail"
                                          << "1"
                                          << "error" << 1 << -1 << "" << failureText << "";
        // Jumping to the current page normally sends nothing, but here no page has been loaded, so
        // the same jump acts as a retry and page 1 is asked for twice.
        QTest::newRow("retry after a failed first load") << 1 << ""
                                                         << "initial;jump 1"
                                                         << "fail;ok"
                                                         << "1,1"
                                                         << "loaded" << 1 << 1 << ""
                                                         << ""
                                                         << "";
        // Page numbers below 1 are raised to 1, so 0 does not reach the service.
        QTest::newRow("jump 0 loads page 1") << 2 << ""
                                             << "initial;jump 0"
                                             << "ok;ok"
                                             << "2,1"
                                             << "loaded" << 1 << 1 << ""
                                             << ""
                                             << "";
        QTest::newRow("jump to the shown page sends nothing") << 2 << ""
                                                              << "initial;jump 2"
                                                              << "ok"
                                                              << "2"
                                                              << "loaded" << 2 << 2 << ""
                                                              << ""
                                                              << "";
        // The same jump as in the row above, but with force set: page 2 is asked for again and
        // marked "!".
        QTest::newRow("forced jump reloads") << 2 << ""
                                             << "initial;jumpForce 2"
                                             << "ok;ok"
                                             << "2,2!"
                                             << "loaded" << 2 << 2 << ""
                                             << ""
                                             << "";
        QTest::newRow("refresh bypasses the cache") << 1 << ""
                                                    << "initial;refresh"
                                                    << "ok;ok"
                                                    << "1,1!"
                                                    << "loaded" << 1 << 1 << ""
                                                    << ""
                                                    << "";
        // After page 3 fails, both the page number and the detail are 2 again. The state is still
        // "error", so a caller can't take that state to mean that nothing is shown.
        QTest::newRow("failed page change goes back")
            << 2 << ""
            << "initial;jump 3"
            << "ok;fail"
            << "2,3"
            << "error" << 2 << 2 << "" << failureText << failureText;
        // The second jump to 3 is sent because the model went back to 2 after the failure. Its
        // success also clears the one-time message, although nobody had consumed it.
        QTest::newRow("next page change after a failure") << 2 << ""
                                                          << "initial;jump 3;jump 3"
                                                          << "ok;fail;ok"
                                                          << "2,3,3"
                                                          << "loaded" << 3 << 3 << ""
                                                          << ""
                                                          << "";
        QTest::newRow("failed refresh keeps the page")
            << 2 << ""
            << "initial;refresh"
            << "ok;fail"
            << "2,2!"
            << "error" << 2 << 2 << "" << failureText << failureText;
        // A page number of the unfiltered thread means nothing in the filtered one, so the load
        // goes from page 4 to page 1.
        QTest::newRow("filter loads page 1")
            << 4 << "" << QString(QStringLiteral("initial;filter ") + op) << "ok;ok"
            << QString(QStringLiteral("4,1@") + op) << "loaded" << 1 << 1 << op << ""
            << "";
        QTest::newRow("same filter on page 1 does nothing")
            << 1 << op << QString(QStringLiteral("initial;filter ") + op) << "ok"
            << QString(QStringLiteral("1@") + op) << "loaded" << 1 << 1 << op << ""
            << "";
        // The filter is unchanged, but the model is not on its first page, so the operation still
        // moves there and sends a load.
        QTest::newRow("same filter on page 4 reloads page 1")
            << 4 << op << QString(QStringLiteral("initial;filter ") + op) << "ok;ok"
            << QString(QStringLiteral("4@") + op + QStringLiteral(",1@") + op) << "loaded" << 1 << 1
            << op << ""
            << "";
        // Both ids belong to the author that make() gives, yet a puid and a euid count as
        // different filters and a new load goes out.
        QTest::newRow("other filter")
            << 1 << op << "initial;filter euid:1234567890123"
            << "ok;ok"
            << QString(QStringLiteral("1@") + op + QStringLiteral(",1@euid:1234567890123"))
            << "loaded" << 1 << 1 << "euid:1234567890123"
            << ""
            << "";
        // A failed filter change undoes two things at once: the page returns from 1 to 3 and the
        // filter returns to none.
        QTest::newRow("failed filter goes back")
            << 3 << "" << QString(QStringLiteral("initial;filter ") + op) << "ok;fail"
            << QString(QStringLiteral("3,1@") + op) << "error" << 3 << 3 << "" << failureText
            << failureText;
        QTest::newRow("clear filter")
            << 1 << op << "initial;clear"
            << "ok;ok" << QString(QStringLiteral("1@") + op + QStringLiteral(",1")) << "loaded" << 1
            << 1 << ""
            << ""
            << "";
        QTest::newRow("clear without filter on page 1 does nothing") << 1 << ""
                                                                     << "initial;clear"
                                                                     << "ok"
                                                                     << "1"
                                                                     << "loaded" << 1 << 1 << ""
                                                                     << ""
                                                                     << "";
        // With no filter to remove, clearing still means going to page 1, so it loads from page 3
        // and, as in the row above, does nothing on page 1.
        QTest::newRow("clear without filter on page 3 loads page 1") << 3 << ""
                                                                     << "initial;clear"
                                                                     << "ok;ok"
                                                                     << "3,1"
                                                                     << "loaded" << 1 << 1 << ""
                                                                     << ""
                                                                     << "";
        // A refused board sets the error state without an error text or a failure message; its
        // text is delivered separately, see otherBoardIntercept.
        QTest::newRow("other board") << 1 << ""
                                     << "initial"
                                     << "other"
                                     << "1"
                                     << "error" << 1 << -1 << ""
                                     << ""
                                     << "";
        // Unlike a failed jump this does not go back: the page number stays 2 and the detail that
        // was shown is dropped.
        QTest::newRow("other board drops the shown page") << 1 << ""
                                                          << "initial;jump 2"
                                                          << "ok;other"
                                                          << "1,2"
                                                          << "error" << 2 << -1 << ""
                                                          << ""
                                                          << "";
    }
    void sequences()
    {
        QFETCH(int, startPage);
        QFETCH(QString, startFilter);
        QFETCH(QString, operations);
        QFETCH(QString, outcomes);
        QFETCH(QString, calls);
        QFETCH(QString, state);
        QFETCH(int, page);
        QFETCH(int, detailPage);
        QFETCH(QString, filter);
        QFETCH(QString, error);
        QFETCH(QString, failureOnce);

        // Has to be set before the first operation, because the scripted service takes an outcome
        // at the moment it is called.
        m_service->outcomes = outcomes.split(QLatin1Char(';'));
        auto vm = model(startPage, identityFrom(startFilter));
        for (const QString& operation : operations.split(QLatin1Char(';'))) {
            // Each operation is finished before the next starts. Overlapping loads are tested in
            // onlyTheNewestLoadApplies.
            runTask(runOperation(*vm, operation));
        }
        QCOMPARE(m_service->callText(), calls);
        QCOMPARE(threadDetailStateName(vm->state()), QStringLiteral("ThreadDetailState.") + state);
        QCOMPARE(vm->page(), page);
        QCOMPARE(vm->detail() ? vm->detail()->page : -1, detailPage);
        QCOMPARE(vm->authorIdentity() ? vm->authorIdentity()->toString() : QString(), filter);
        QCOMPARE(vm->errorMessage().value_or(QString()), error);
        QCOMPARE(vm->consumeLoadFailureMessage().value_or(QString()), failureOnce);
        // The message was taken by the line before, so a second read has to find nothing, in the
        // rows without a failure as well.
        QCOMPARE(vm->consumeLoadFailureMessage(), std::nullopt);
    }

    // The refusal text can be read once and is kept out of errorMessage(), so a view can tell it
    // from a load failure.
    void otherBoardIntercept()
    {
        m_service->outcomes = {QStringLiteral("other")};
        auto vm = model();
        runTask(vm->loadInitial());
        QCOMPARE(vm->consumeInterceptMessage(), QStringLiteral("仅支持打开崩版"));
        QCOMPARE(vm->consumeInterceptMessage(), std::nullopt);
        QCOMPARE(vm->errorMessage(), std::nullopt);
    }

    // The state is read inside the slot, so it must already be changed when the signal goes out.
    // Exactly two notifications are allowed, one for the start and one for the result.
    void notifiesLoadingThenResult()
    {
        auto vm = model();
        QStringList seen;
        connect(vm.get(), &ChangeNotifier::changed, this,
                [&seen, &vm] { seen.append(threadDetailStateName(vm->state())); });
        QCOMPARE(vm->state(), ThreadDetailState::initial);
        runTask(vm->loadInitial());
        QCOMPARE(seen, (QStringList{threadDetailStateName(ThreadDetailState::loading),
                                    threadDetailStateName(ThreadDetailState::loaded)}));
    }

    // The rows sit on the edges of a page size of 20: 20 replies still fit one page, 21 need a
    // second, and 45 need three. An empty thread counts as one page, not zero.
    void derivedValues_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pages");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("20") << 20 << 1;
        QTest::newRow("21") << 21 << 2;
        QTest::newRow("45") << 45 << 3;
    }
    void derivedValues()
    {
        QFETCH(int, count);
        QFETCH(int, pages);
        m_service->count = count;
        auto vm = model();
        // Before a load there is no count and no author, so the model reports a single page, no
        // next page and no puid.
        QCOMPARE(vm->totalPages(), 1);
        QVERIFY(!vm->canGoNext());
        QCOMPARE(vm->opPuid(), std::nullopt);
        runTask(vm->loadInitial());
        QCOMPARE(vm->totalPages(), pages);
        QCOMPARE(vm->canGoNext(), pages > 1);
        QCOMPARE(vm->opPuid(), QStringLiteral("12345678"));
    }

    // The answer comes from comparing the filter with the loaded thread's author, so even the
    // right euid gives false until a page has arrived. Another person's puid and no filter at all
    // give false too.
    void onlyOp()
    {
        auto vm = model(1, AuthorIdentity::euid(QStringLiteral("1234567890123")));
        QVERIFY(!vm->isOnlyOp());
        runTask(vm->loadInitial());
        QVERIFY(vm->isOnlyOp());
        runTask(vm->applyAuthorFilter(AuthorIdentity::puid(QStringLiteral("23456789"))));
        QVERIFY(!vm->isOnlyOp());
        runTask(vm->clearAuthorFilter());
        QVERIFY(!vm->isOnlyOp());
    }

    void targetPid_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks") << "  "
                                << "";
        QTest::newRow("trimmed") << " 700000012 "
                                 << "700000012";
    }
    // The target is trimmed and can be taken once. A target made only of blanks counts as none, so
    // it can't send a view looking for an empty id.
    void targetPid()
    {
        QFETCH(QString, target);
        QFETCH(QString, expected);
        auto vm = model(1, std::nullopt, target);
        QCOMPARE(vm->consumeTargetPid().value_or(QString()), expected);
        QCOMPARE(vm->consumeTargetPid(), std::nullopt);
    }

    // Clearing the service's cache affects later loads only; the detail on display must survive
    // it.
    void invalidateCacheKeepsThePage()
    {
        auto vm = model();
        runTask(vm->loadInitial());
        vm->invalidateCache();
        QCOMPARE(m_service->cleared, QStringList{tid});
        QVERIFY(vm->detail());
    }

    // The thread's cached pages go when the last model that shows it goes.
    void theLastModelOfAThreadDropsItsPages()
    {
        // Two models on the same thread id. The first has loaded and the second has not, yet the
        // second alone is enough to keep the cached pages until it goes too.
        auto first = model();
        auto second = model(2);
        runTask(first->loadInitial());
        first.reset();
        QVERIFY(m_service->cleared.isEmpty());
        second.reset();
        QCOMPARE(m_service->cleared, QStringList{tid});
    }

    void onlyTheNewestLoadApplies_data()
    {
        QTest::addColumn<QString>("olderOutcome");
        QTest::newRow("older success") << "ok";
        QTest::newRow("older failure") << "fail";
    }
    // Two loads overlap and the newer one is answered first. Whatever the older one then brings,
    // success or failure, must change neither the page nor the error and must not notify.
    void onlyTheNewestLoadApplies()
    {
        QFETCH(QString, olderOutcome);
        m_service->holdAnswers = true;
        auto vm = model();
        // Both tasks are kept and not awaited. Each has already reached the service, so call 0 is
        // page 2 and call 1 is page 3.
        auto older = vm->jumpToPage(2);
        auto newer = vm->jumpToPage(3);
        QCOMPARE(m_service->calls.size(), 2);
        m_service->answer(1, QStringLiteral("ok"));
        // Lets the event loop run until the newer load has been applied; the older one is still
        // waiting at this point.
        QTRY_COMPARE(vm->state(), ThreadDetailState::loaded);
        // Created only now, so the newer load's own notifications are not counted and a size of 0
        // speaks for the older answer alone.
        QSignalSpy spy(vm.get(), &ChangeNotifier::changed);
        m_service->answer(0, olderOutcome);
        // Running the older task to its end makes sure its answer was really handled before the
        // checks, so they can't pass just by being early.
        runTask(std::move(older));
        runTask(std::move(newer));
        QCOMPARE(spy.size(), 0);
        QCOMPARE(vm->page(), 3);
        QCOMPARE(vm->detail()->page, 3);
        QCOMPARE(vm->errorMessage(), std::nullopt);
    }

    // The model object still exists but has been disposed while its load is out. The spy starts
    // after the loading notification, so it sees only what follows.
    void disposedModelStaysSilent()
    {
        m_service->holdAnswers = true;
        auto vm = model();
        auto load = vm->loadInitial();
        QSignalSpy spy(vm.get(), &ChangeNotifier::changed);
        vm->dispose();
        m_service->answer(0, QStringLiteral("ok"));
        runTask(std::move(load));
        QCOMPARE(spy.size(), 0);
        QVERIFY(!vm->detail());
    }

    // Here the model itself is gone when the answer arrives, while the service lives on in the
    // fixture. There is nothing left to compare: the check is that the load finishes without
    // touching the destroyed model.
    void destroyedModelIgnoresLateResult()
    {
        m_service->holdAnswers = true;
        auto vm = model();
        auto load = vm->loadInitial();
        vm.reset();
        m_service->answer(0, QStringLiteral("ok"));
        runTask(std::move(load));
    }
};

// Starts a QCoreApplication, whose event loop is enough for the tasks and signals here, as no
// widgets are used.
QTEST_GUILESS_MAIN(TestThreadDetailViewModel)
#include "test_thread_detail_view_model.moc"
