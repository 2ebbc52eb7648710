/*
 * Tests the parts of the reply page search one by one: judging a single page, sampling a long
 * thread, interpolating between two pages and walking from page to page. All pages are made in
 * memory. Tests that need a whole thread use TableThread, whose probe function hands out pages by
 * number and records the order in which they were asked for, so that a test can check the path
 * taken as well as the verdict. Each test takes a new trace, because some of them read the steps
 * recorded in it.
 */
#include "services/thread/reply_page_locate_trace.h"
#include "services/thread/reply_page_locator_coarse_sampling.h"
#include "services/thread/reply_page_locator_interpolation.h"
#include "services/thread/reply_page_locator_page_tests.h"
#include "services/thread/reply_page_locator_scans.h"
#include "support/manual_clock.h"
#include "support/task_runner.h"

#include <QTest>

using namespace replyLocate;

namespace {

using Pids = QList<qint64>;

// count is the number of replies in the whole thread, not on this page. The page count follows
// from it at 20 replies a page, so page 3 with a count of 60 is the last page.
ThreadDetail makePage(int number, int count, const Pids& pids)
{
    ThreadDetail page;
    page.page = number;
    page.count = count;
    for (const qint64 pid : pids) {
        SingleReplyFloor reply;
        reply.pid = QString::number(pid);
        page.replies.append(reply);
    }
    return page;
}

// probesUsed is a callback, not a number. The 3 and the 10 must turn up again in the results that
// evaluatesPages checks.
ProbeAccounting accounting(int budget = 10, int used = 3)
{
    ProbeAccounting a;
    a.budget = budget;
    a.probesUsed = [used] { return used; };
    return a;
}

// A thread of pageCount pages of 20 replies; page p holds the pids firstPid(p) ... +19 with a
// gap before every page.
struct TableThread {
    int pageCount;
    // Page 1 holds 1100 to 1119 and page 2 starts at 1200, so 1120 to 1199 are on no page. The
    // pids must rise with the page number, since the searches compare them to choose a direction.
    std::function<qint64(int)> firstPid = [](int page) { return 1000 + qint64(page) * 100; };
    QList<int> fetched;

    ThreadDetail page(int number) const
    {
        Pids pids;
        for (int i = 0; i < 20; ++i) {
            pids.append(firstPid(number) + i);
        }
        return makePage(number, pageCount * 20, pids);
    }
};

// The coroutine keeps a pointer, so the thread must outlive the task. The page is recorded before
// the range check, so fetched also shows requests outside the thread, which get an outcome without
// a page.
QCoro::Task<ProbeOutcome> serve(TableThread* thread, int page)
{
    thread->fetched.append(page);
    if (page < 1 || page > thread->pageCount) {
        co_return ProbeOutcome{};
    }
    co_return ProbeOutcome{std::make_shared<const ThreadDetail>(thread->page(page)), std::nullopt,
                           false};
}

// Captures the thread by reference so that fetched fills up in the caller's object. The thread
// must outlive the returned function.
ProbeFunction probeOf(TableThread& thread)
{
    return [&thread](int page) { return serve(&thread, page); };
}

// An empty optional means that no verdict was reached. As the text "none" it fits into the same
// data column as the real type names.
QString typeName(const std::optional<ReplyPageLocateResult>& result)
{
    return result ? replyPageResolutionTypeName(result->resolutionType) : QStringLiteral("none");
}

} // namespace

class TestReplyPageLocatorSearch final : public QObject {
    Q_OBJECT

private:
    ManualClock m_clock;

    ReplyPageLocateTrace trace()
    {
        return ReplyPageLocateTrace(QStringLiteral("1"), QStringLiteral("2"), 10, m_clock);
    }

private Q_SLOTS:
    void evaluatesPages_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<int>("count");
        QTest::addColumn<Pids>("pids");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedPage");
        // Pids 100 and 105 enclose 103: the reply belongs there but is not shown.
        QTest::newRow("bracket") << 4 << 200 << Pids{100, 105} << "103"
                                 << "bracket" << 4;
        QTest::newRow("exact") << 4 << 200 << Pids{100, 105} << "105"
                               << "exact" << 4;
        // Texts are compared, and 105 is not strictly between neighbours.
        QTest::newRow("leading zero") << 4 << 200 << Pids{100, 105} << "0105"
                                      << "none" << 0;
        // A count of 5 makes page 1 both the first and the last page, so a pid outside its range
        // can be decided on either side.
        QTest::newRow("one page, below") << 1 << 5 << Pids{100, 105} << "90"
                                         << "errorOutOfLowBound" << 0;
        QTest::newRow("one page, above") << 1 << 5 << Pids{100, 105} << "110"
                                         << "tailLastPage" << 1;
        // 200 replies make ten pages, so a target above page 3 may still be on a later one.
        QTest::newRow("middle page, above") << 3 << 200 << Pids{100, 105} << "110"
                                            << "none" << 0;
        QTest::newRow("not numeric, absent") << 1 << 5 << Pids{100} << "abc"
                                             << "none" << 0;
        QTest::newRow("empty page") << 1 << 5 << Pids{} << "100"
                                    << "none" << 0;
    }

    void evaluatesPages()
    {
        QFETCH(int, pageNumber);
        QFETCH(int, count);
        QFETCH(Pids, pids);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        QFETCH(int, expectedPage);
        ReplyPageLocateTrace t = trace();
        const auto result = evaluatePage(makePage(pageNumber, count, pids), accounting(),
                                         QStringLiteral("legacy_probe_evaluate"), target,
                                         parsePidNumber(target), t);
        QCOMPARE(typeName(result), expected);
        // Rows without a verdict, and the low bound error, which names no page, skip these checks.
        if (result && result->resolvedPage) {
            QCOMPARE(*result->resolvedPage, expectedPage);
            QCOMPARE(result->probesUsed, 3);
            QCOMPARE(result->probeBudget, 10);
        }
        if (expected == u"bracket") {
            QCOMPARE(result->message, ReplyPageLocateResult::bracketMessage);
        }
    }

    void classifiesRangesAndBounds()
    {
        // The range runs from the first to the last pid shown: 215 counts as within 200 to 220
        // although it is not on the page. An empty page has no range to compare with.
        const ThreadDetail page = makePage(3, 60, {200, 210, 220});
        QCOMPARE(classifyPageRange(page, 150), PageTargetRelation::before);
        QCOMPARE(classifyPageRange(page, 230), PageTargetRelation::after);
        QCOMPARE(classifyPageRange(page, 215), PageTargetRelation::within);
        QCOMPARE(classifyPageRange(makePage(3, 60, {}), 215), PageTargetRelation::unknown);
        // A thread without replies still has one page, and 41 replies round up to three.
        QCOMPARE(pageCountOf(makePage(1, 0, {})), 1);
        QCOMPARE(pageCountOf(makePage(1, 41, {})), 3);

        ReplyPageLocateTrace t = trace();
        // Within the range but neither shown nor bracketed: page 1.
        const auto within = resolveCandidatePageResult(
            makePage(3, 60, {200, 210, 220}), accounting(), QStringLiteral("hint_official"),
            QStringLiteral("0210"), 210, t);
        // The text 0210 differs from the shown 210, and the number equals a shown pid instead of
        // lying strictly between two, so neither the exact nor the bracket case applies.
        QCOMPARE(typeName(within), QStringLiteral("fallbackPage1"));
        // 150 is below the 200 shown, but only page 1 proves that nothing lower exists. The same
        // page numbered 2 gives no verdict.
        QCOMPARE(typeName(resolveLowBoundResult(makePage(1, 60, {200}), accounting(), 150, t)),
                 QStringLiteral("errorOutOfLowBound"));
        QCOMPARE(typeName(resolveLowBoundResult(makePage(2, 60, {200}), accounting(), 150, t)),
                 QStringLiteral("none"));
        // The mirror case: 230 is above 220, and of the three pages only the last can say that
        // nothing follows.
        QCOMPARE(
            typeName(resolveTailLastPageResult(makePage(3, 60, {200, 220}), accounting(), 230, t)),
            QStringLiteral("tailLastPage"));
        QCOMPARE(
            typeName(resolveTailLastPageResult(makePage(2, 60, {200, 220}), accounting(), 230, t)),
            QStringLiteral("none"));
        QVERIFY(t.stepNames().contains(QStringLiteral("compare_candidate_page")));
    }

    void buildsCoarsePages_data()
    {
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("stride");
        QTest::addColumn<QList<int>>("expected");
        // The list starts at the last page and goes down through the multiples of the stride.
        QTest::newRow("250") << 250 << 100 << QList<int>{250, 200, 100};
        // The last page is itself a multiple of the stride and must appear only once.
        QTest::newRow("300") << 300 << 100 << QList<int>{300, 200, 100};
        QTest::newRow("101") << 101 << 100 << QList<int>{101, 100};
        QTest::newRow("within stride") << 100 << 100 << QList<int>{};
        QTest::newRow("stride 0 is 100") << 250 << 0 << QList<int>{250, 200, 100};
        QTest::newRow("no pages") << 0 << 20 << QList<int>{};
    }

    void buildsCoarsePages()
    {
        QFETCH(int, pageCount);
        QFETCH(int, stride);
        QFETCH(QList<int>, expected);
        QCOMPARE(buildCoarseProbePages(pageCount, stride), expected);
    }

    void bracketsTheTargetBetweenSamples_data()
    {
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("targetPage");
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::addColumn<QList<int>>("fetched");
        // Below every sample: page 1 and the lowest sample, not the two lowest samples.
        QTest::newRow("page 40 of 250") << 250 << 40 << 1 << 100 << QList<int>{250, 200, 100, 1};
        // The target is 16005. Page 200 starts above it at 21000 and page 100 below it at 11000,
        // so the samples enclose it and page 1 is not read.
        QTest::newRow("early exit") << 250 << 150 << 100 << 200 << QList<int>{250, 200, 100};
        QTest::newRow("above the second sample")
            << 250 << 249 << 200 << 250 << QList<int>{250, 200};
        QTest::newRow("exact anchor") << 300 << 200 << 200 << 200 << QList<int>{300, 200};
    }

    void bracketsTheTargetBetweenSamples()
    {
        QFETCH(int, pageCount);
        QFETCH(int, targetPage);
        QFETCH(int, lower);
        QFETCH(int, upper);
        QFETCH(QList<int>, fetched);
        TableThread thread{pageCount};
        ReplyPageLocateTrace t = trace();
        // Page 200 uses its first pid unchanged, so the sample itself is the answer and becomes
        // both ends of the interval. The other rows aim 5 into their page, for example 5005 on
        // page 40.
        const qint64 target = thread.firstPid(targetPage) + (targetPage == 200 ? 0 : 5);
        const CoarseIntervalOutcome outcome = runTask(resolveCoarseInterpolationInterval(
            100, probeOf(thread), QStringLiteral("hint_coarse"), target, pageCount, t));
        QVERIFY(outcome.interval);
        QCOMPARE(outcome.interval->lower->page, lower);
        QCOMPARE(outcome.interval->upper->page, upper);
        QCOMPARE(thread.fetched, fetched);
    }

    void skipsSamplingWithinTheStride()
    {
        TableThread thread{100};
        ReplyPageLocateTrace t = trace();
        const CoarseIntervalOutcome outcome = runTask(resolveCoarseInterpolationInterval(
            100, probeOf(thread), QStringLiteral("legacy_coarse"), 1500, 100, t));
        // Neither an interval nor a result: the caller has to go on without samples, and the trace
        // says why.
        QVERIFY(!outcome.interval && !outcome.result);
        QVERIFY(thread.fetched.isEmpty());
        QVERIFY(t.steps().last().details["reason"] == Json("total_pages_within_stride"));
    }

    void interpolates_data()
    {
        QTest::addColumn<int>("lowerPage");
        QTest::addColumn<qint64>("lowerFirst");
        QTest::addColumn<int>("upperPage");
        QTest::addColumn<qint64>("upperFirst");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<int>("expected");
        // The target's share of the pid distance is applied to the page distance: 550 of 1000 is
        // 0.55, and 0.55 of 10 pages after page 1 is 6.5, which must give page 6.
        QTest::newRow("middle") << 1 << qint64(1000) << 11 << qint64(2000) << qint64(1550) << 6;
        QTest::newRow("swapped") << 11 << qint64(2000) << 1 << qint64(1000) << qint64(1550) << 6;
        QTest::newRow("below clamps") << 5 << qint64(1000) << 9 << qint64(2000) << qint64(10) << 5;
        QTest::newRow("above clamps")
            << 5 << qint64(1000) << 9 << qint64(2000) << qint64(999999) << 9;
        // Without a distance between the first pids there is nothing to divide by, so no page
        // comes back. -1 is this test's mark for that.
        QTest::newRow("equal first pids")
            << 1 << qint64(1000) << 11 << qint64(1000) << qint64(1000) << -1;
        QTest::newRow("same page") << 4 << qint64(1000) << 4 << qint64(1000) << qint64(7) << 4;
        // The distance is 1.8e19, while a qint64 ends near 9.2e18, so a subtraction in that type
        // would overflow. The target 0 is halfway: 1 + 5 = 6.
        QTest::newRow("far pids") << 1 << qint64(-9'000'000'000'000'000'000) << 11
                                  << qint64(9'000'000'000'000'000'000) << qint64(0) << 6;
    }

    void interpolates()
    {
        QFETCH(int, lowerPage);
        QFETCH(qint64, lowerFirst);
        QFETCH(int, upperPage);
        QFETCH(qint64, upperFirst);
        QFETCH(qint64, target);
        QFETCH(int, expected);
        ReplyPageLocateTrace t = trace();
        const auto page = computeInterpolatedPage(makePage(lowerPage, 400, {lowerFirst}),
                                                  QStringLiteral("legacy_interpolation"), target,
                                                  20, t, makePage(upperPage, 400, {upperFirst}));
        QCOMPARE(page.value_or(-1), expected);
    }

    void ordersCandidates_data()
    {
        QTest::addColumn<std::optional<qint64>>("seedFirst");
        QTest::addColumn<std::optional<qint64>>("target");
        QTest::addColumn<QList<int>>("expected");
        // Without the seed's first pid the side is unknown, so pages alternate at growing distance
        // from page 5, the lower one first. Pages 1 and 5 are excluded, which leaves 9 without a
        // partner at the end.
        QTest::newRow("unknown direction") << std::optional<qint64>() << std::optional<qint64>(50)
                                           << QList<int>{4, 6, 3, 7, 2, 8, 9};
        // 50 is above the seed's first pid of 10, so only higher pages are offered. The backward
        // row is the reverse.
        QTest::newRow("forward") << std::optional<qint64>(10) << std::optional<qint64>(50)
                                 << QList<int>{6, 7, 8, 9};
        QTest::newRow("backward") << std::optional<qint64>(90) << std::optional<qint64>(50)
                                  << QList<int>{4, 3, 2};
    }

    void ordersCandidates()
    {
        QFETCH(std::optional<qint64>, seedFirst);
        QFETCH(std::optional<qint64>, target);
        QFETCH(QList<int>, expected);
        QCOMPARE(buildDirectionalCandidates(seedFirst, 5, target, 9, {1, 5}), expected);
        // A limit of 2 must cut the same list short, keeping the nearest pages.
        QCOMPARE(buildDirectionalCandidates(seedFirst, 5, target, 9, {1, 5}, 2),
                 expected.mid(0, 2));
    }

    void scansByPageRange_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedPage");
        QTest::addColumn<QList<int>>("fetched");
        // Pages hold 1100+100p ... +19.
        QTest::newRow("forward to the page")
            << 3 << qint64(1605) << "exact" << 6 << QList<int>{3, 4, 5, 6};
        // 1450 lies between page 4, which ends at 1419, and page 5, which starts at 1500. On page
        // 4 the direction turns, and the scan must stop there instead of going back and forth.
        QTest::newRow("backward, in a gap")
            << 6 << qint64(1450) << "none" << 0 << QList<int>{6, 5, 4};
        QTest::newRow("after the last page")
            << 9 << qint64(99999) << "tailLastPage" << 9 << QList<int>{9};
        QTest::newRow("before page 1")
            << 1 << qint64(5) << "errorOutOfLowBound" << 0 << QList<int>{1};
    }

    void scansByPageRange()
    {
        QFETCH(int, seed);
        QFETCH(qint64, target);
        QFETCH(QString, expected);
        QFETCH(int, expectedPage);
        QFETCH(QList<int>, fetched);
        TableThread thread{9};
        ReplyPageLocateTrace t = trace();
        const auto result = runTask(scanDirectionalByPageRange(
            accounting(), probeOf(thread), seed, QString::number(target), target, 9, t));
        QCOMPARE(typeName(result), expected);
        if (expectedPage) {
            QCOMPARE(result->resolvedPage.value_or(0), expectedPage);
        }
        QCOMPARE(thread.fetched, fetched);
    }

    void scansByFirstPidToTheEdge()
    {
        TableThread thread{9};
        // The scan starts at page 7 with pages 7 and 9 already known. Page 9 ends at 1919, far
        // below the target.
        VisitedPages visited;
        visited[7] = std::make_shared<const ThreadDetail>(thread.page(7));
        visited[9] = std::make_shared<const ThreadDetail>(thread.page(9));
        ReplyPageLocateTrace t = trace();
        // Past the last reply of the thread: the last page that answered decides.
        const auto result =
            runTask(scanDirectionalByFirstPid(accounting(), probeOf(thread), std::nullopt, 7,
                                              QStringLiteral("99999"), 99999, 9, t, visited));
        QCOMPARE(typeName(result), QStringLiteral("tailLastPage"));
        QCOMPARE(result->resolvedPage.value_or(0), 9);
        QVERIFY(t.stepNames().contains(QStringLiteral("evaluate_page_boundary_compare")));
    }

    void scansByFirstPidSkipsToVisitedPagesWithoutBudget()
    {
        TableThread thread{3000};
        VisitedPages visited;
        visited[1] = std::make_shared<const ThreadDetail>(thread.page(1));
        visited[3000] = std::make_shared<const ThreadDetail>(thread.page(3000));
        ProbeAccounting spent = accounting();
        spent.budgetExhausted = [] { return true; };
        int probes = 0;
        // Calls are counted here, before the lookup, so a request for an unvisited page counts
        // too.
        const ProbeFunction probe = [&visited, &probes](int page) -> QCoro::Task<ProbeOutcome> {
            ++probes;
            const auto it = visited.find(page);
            // The inner lambda is the coroutine and takes the page as a parameter, which the
            // coroutine frame keeps. A capture would die with the temporary lambda object at the
            // end of this statement.
            return [](PagePtr found) -> QCoro::Task<ProbeOutcome> {
                co_return ProbeOutcome{found, std::nullopt, bool(found)};
            }(it != visited.end() ? it->second : nullptr);
        };
        ReplyPageLocateTrace t = trace();
        const auto result = runTask(scanDirectionalByFirstPid(
            spent, probe, std::nullopt, 1, QStringLiteral("1000000"), 1000000, 3000, t, visited));
        QCOMPARE(typeName(result), QStringLiteral("tailLastPage"));
        // Asking for pages 2 to 2999 in turn would make about 3000 calls. Two calls show that the
        // scan jumps to page 3000, which ends at 301019, below the target.
        QCOMPARE(probes, 2);
    }
};

// The .moc file is included below because the Q_OBJECT class is declared in a .cpp file, where its
// meta-object code needs the full class.
QTEST_GUILESS_MAIN(TestReplyPageLocatorSearch)
#include "test_reply_page_locator_search.moc"
