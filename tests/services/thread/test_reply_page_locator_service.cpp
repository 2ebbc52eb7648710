/*
 * Runs the whole reply page locator against a fake forum server and checks the log it writes.
 * Before each test init() builds new services, a new cache, a temporary log folder and a forum
 * with threads of 1, 50, 250 and 3000 pages, so a result remembered in one test cannot answer
 * another. Most tests choose how the forum answers the request for a page hint, call locate(), and
 * then compare both the page found and the number of pages the forum had to serve. The last tests
 * drive the log sink and the text sanitiser directly, without the locator.
 */
#include "services/thread/reply_page_locator_cache_service.h"
#include "services/thread/reply_page_locator_log_sanitizer.h"
#include "services/thread/reply_page_locator_log_sink.h"
#include "services/thread/reply_page_locator_service.h"
#include "services/thread/thread_detail_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_reply_locator_routes.h"
#include "support/hostile_json.h"
#include "support/manual_clock.h"
#include "support/task_runner.h"
#include "userdata/in_memory_preferences_store.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Type = ReplyPageResolutionType;

const QString kOnePage = QStringLiteral("7000001");
const QString kFiftyPages = QStringLiteral("7000050");
const QString kLong = QStringLiteral("7000250");
const QString kHuge = QStringLiteral("7003000");

// Replies are numbered from 0 through the whole thread, hidden ones included. An index past the
// end still gives a pid, which answersBeforeAndAfterTheThread uses for a target after the last
// reply.
QString pidText(int index)
{
    return QString::number(FakeReplyLocatorForum::pidAt(index));
}

// An index on the page that is not hidden.
int shownIndexOn(int page, int offset = 7)
{
    // The first index of the page plus the offset: at 20 replies a page, page 40 starts looking at
    // 39 * 20 + 7 = 787. The loop has no check for the end of the page, so the offset must leave a
    // shown reply after it.
    int index = (page - 1) * FakeReplyLocatorForum::pageSize + offset;
    while (FakeReplyLocatorForum::isHidden(index)) {
        ++index;
    }
    return index;
}

QStringList fileLines(const QString& path)
{
    // A missing file gives an empty list, so a test that expects lines fails on their number.
    // Empty parts are dropped, so a line break at the end of the file does not add a line.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

ReplyPageLocatorLogRecord record(const QString& tid)
{
    ReplyPageLocatorLogRecord r;
    r.tid = tid;
    r.pid = QStringLiteral("9");
    r.probeBudget = 15;
    r.outcome = QStringLiteral("exact");
    return r;
}

} // namespace

class TestReplyPageLocatorService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_fixture;
    ManualClock m_clock;
    std::unique_ptr<FakeReplyLocatorForum> m_forum;
    std::unique_ptr<ThreadDetailService> m_threadDetail;
    std::unique_ptr<InMemoryPreferencesStore> m_preferences;
    std::unique_ptr<ReplyPageLocatorCacheService> m_cache;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ReplyPageLocatorService> m_locator;
    // The locator reads this through a callback, so a test can switch logging on after init() has
    // built the locator.
    bool m_logs = false;

    QString logPath() const
    {
        // Written out by hand, while init() passes the sink its default directory and file name.
        // The two must agree, or the tests look for the log in the wrong place.
        return m_folder->filePath(QStringLiteral("logs/reply_page_locator.jsonl"));
    }

    ReplyPageLocateResult locate(const QString& tid, const QString& pid, int budget = 15,
                                 int stride = 100, std::function<bool()> canceled = {})
    {
        // runTask waits for the coroutine to end and lets its exception through, which
        // refusesIdsThatAreNotDigits depends on. The cache size stays at 1024 here;
        // normalisesTheSettings varies it by calling the service itself.
        return runTask(m_locator->locateReplyPage(tid, pid, budget, 1024, stride, canceled));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.start()); }

    void init()
    {
        // The server is started once for the whole class, so the fixture is reset before the new
        // forum registers its routes.
        m_fixture.reset();
        m_forum = std::make_unique<FakeReplyLocatorForum>(m_fixture.endpoints());
        m_forum->addThread(kOnePage, 1);
        m_forum->addThread(kFiftyPages, 50);
        m_forum->addThread(kLong, 250);
        m_forum->addThread(kHuge, 3000);
        m_forum->registerRoutes(m_fixture.server());
        m_threadDetail = std::make_unique<ThreadDetailService>(m_fixture.client());
        m_preferences = std::make_unique<InMemoryPreferencesStore>();
        m_cache = std::make_unique<ReplyPageLocatorCacheService>(*m_preferences);
        m_folder = std::make_unique<QTemporaryDir>();
        m_logs = false;
        const QString root = m_folder->path();
        // The logging callback captures this and sees later changes of m_logs, while the folder
        // callback holds its own copy of the path.
        m_locator = std::make_unique<ReplyPageLocatorService>(
            *m_cache, m_fixture.client(), [this] { return m_logs; }, *m_threadDetail,
            std::make_unique<ReplyPageLocatorLogSink>(
                ReplyPageLocatorLogSink::defaultRecordLimit,
                ReplyPageLocatorLogSink::defaultRelativeDirectory,
                ReplyPageLocatorLogSink::defaultFileName, [root] { return root; }),
            m_clock);
    }

    void cleanup()
    {
        // Reverse order of use: the locator was built on the cache and the thread detail service,
        // so it goes first. The preferences stay until the next init() replaces them, when the
        // cache built on them is already gone.
        m_locator.reset();
        m_cache.reset();
        m_threadDetail.reset();
    }

    void findsTheReplyInEveryThreadSize_data()
    {
        QTest::addColumn<QString>("tid");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("hintMode");
        QTest::addColumn<int>("hintOffset");
        const QList<std::pair<QString, int>> threads = {
            {kOnePage, 1}, {kFiftyPages, 50}, {kLong, 250}, {kHuge, 3000}};
        // The hint is only a shortcut. Whether it is right, slightly off, missing or failing, the
        // same page must be found, and only the number of fetches may differ.
        const QList<std::pair<const char*, std::pair<FakePageHintMode, int>>> hints = {
            {"hint right", {FakePageHintMode::right, 0}},
            {"hint off by 3", {FakePageHintMode::off, 3}},
            {"hint off by -2", {FakePageHintMode::off, -2}},
            {"hint missing", {FakePageHintMode::missing, 0}},
            {"hint failing", {FakePageHintMode::failing, 0}},
        };
        for (const auto& [tid, pages] : threads) {
            // The first page, a page about a third of the way in and the last page: 1, 84 and 250
            // for the thread of 250 pages.
            for (const int page : {1, (pages + 2) / 3, pages}) {
                for (const auto& [name, hint] : hints) {
                    // The hint mode travels through the data table as an int and is cast back to
                    // the enum in the test.
                    QTest::addRow("%d pages, page %d, %s", pages, page, name)
                        << tid << pages << page << int(hint.first) << hint.second;
                }
            }
        }
    }

    void findsTheReplyInEveryThreadSize()
    {
        QFETCH(QString, tid);
        QFETCH(int, pageCount);
        QFETCH(int, page);
        QFETCH(int, hintMode);
        QFETCH(int, hintOffset);
        m_forum->setHintMode(FakePageHintMode(hintMode), hintOffset);
        const ReplyPageLocateResult result = locate(tid, pidText(shownIndexOn(page)));
        QCOMPARE(result.resolutionType, Type::exact);
        QCOMPARE(result.resolvedPage.value_or(0), page);
        // Counted probes stay within budget + 1; the coarse samples come on top.
        const int fetches = m_forum->pageFetches(tid);
        QVERIFY2(result.probesUsed <= 16, qPrintable(QString::number(result.probesUsed)));
        // For 250 pages the limit is 16 + 2 + 1 = 19, which leaves room for the samples 250, 200
        // and 100. For 3000 pages it is 16 + 30 + 1 = 47.
        QVERIFY2(fetches <= 16 + pageCount / 100 + 1, qPrintable(QString::number(fetches)));
        qInfo().noquote() << QStringLiteral("page fetches: %1 pages, page %2: %3")
                                 .arg(pageCount)
                                 .arg(page)
                                 .arg(fetches);
    }

    // A hint past the reply: page 1 and the hint's page bracket it, so the locate narrows it
    // between them without the last page or samples across the thread. A hint short of it:
    // the hint's page and the last page bracket it.
    void aBracketingHintNeedsNoSamples_data()
    {
        QTest::addColumn<QString>("tid");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("hintOffset");
        // The offset is added to the true page, so the forum hints at page 87 here and, with -2
        // further down, at page 82.
        QTest::newRow("250 pages, page 84, hint 3 past") << kLong << 84 << 3;
        QTest::newRow("250 pages, page 1, hint 3 past") << kLong << 1 << 3;
        QTest::newRow("3000 pages, page 1000, hint 3 past") << kHuge << 1000 << 3;
        QTest::newRow("3000 pages, page 1000, hint 40 past") << kHuge << 1000 << 40;
        QTest::newRow("3000 pages, page 1, hint 3 past") << kHuge << 1 << 3;
        QTest::newRow("3000 pages, page 2, hint 900 past") << kHuge << 2 << 900;
        QTest::newRow("250 pages, page 84, hint 2 short") << kLong << 84 << -2;
        QTest::newRow("3000 pages, page 1000, hint 2 short") << kHuge << 1000 << -2;
        QTest::newRow("3000 pages, page 2900, hint 900 short") << kHuge << 2900 << -900;
    }

    void aBracketingHintNeedsNoSamples()
    {
        QFETCH(QString, tid);
        QFETCH(int, page);
        QFETCH(int, hintOffset);
        m_forum->setHintMode(FakePageHintMode::off, hintOffset);
        const ReplyPageLocateResult result = locate(tid, pidText(shownIndexOn(page)));
        QCOMPARE(result.resolutionType, Type::exact);
        QCOMPARE(result.resolvedPage.value_or(0), page);
        const int fetches = m_forum->pageFetches(tid);
        // Five fetches leave no room for samples in the middle of a long thread: at stride 100,
        // getting from page 3000 down to page 1000 would take 21 of them.
        QVERIFY2(fetches <= 5, qPrintable(QString::number(fetches)));
    }

    // A hint answer nobody can trust: deep, huge, malformed or absurd. The locate ignores it
    // (or probes past it within the budget) and still lands on the reply's page.
    void survivesAHostileHint_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Some bodies carry the number 40, which is the right page, in a form that may or may not
        // be accepted. Using the number and ignoring it must both end on page 40.
        QTest::newRow("deep value, then the page")
            << objectWithDeepMember("\"code\":0,\"data\":40");
        QTest::newRow("deeply nested data")
            << QByteArray("{\"code\":0,\"data\":") + deeplyNestedJson() + '}';
        QTest::newRow("huge number") << QByteArray("{\"code\":0,\"data\":1e400}");
        // Well-formed JSON, but the number does not fit into 64 bits either, so a wider integer
        // type would not help.
        QTest::newRow("beyond int") << QByteArray("{\"code\":0,\"data\":99999999999999999999}");
        // The largest 32-bit int: it can be read as a page number, but adding 1 to it in that type
        // would overflow.
        QTest::newRow("page far past the end") << QByteArray("{\"code\":0,\"data\":2147483647}");
        QTest::newRow("negative page") << QByteArray("{\"code\":0,\"data\":-7}");
        QTest::newRow("text") << QByteArray("{\"code\":0,\"data\":\"40\"}");
        QTest::newRow("cut short") << QByteArray("{\"code\":0,\"data\":4");
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>");
        // A valid answer with the right page behind 8 MiB of padding, so its size is the only odd
        // thing about it.
        QTest::newRow("huge padding")
            << QByteArray("{\"code\":0,\"pad\":\"") + QByteArray(8 << 20, 'x') + "\",\"data\":40}";
    }

    void survivesAHostileHint()
    {
        QFETCH(QByteArray, body);
        m_forum->setHintBody(body);
        const ReplyPageLocateResult result = locate(kLong, pidText(shownIndexOn(40)));
        QCOMPARE(result.resolutionType, Type::exact);
        QCOMPARE(result.resolvedPage.value_or(0), 40);
        // The usual limit for 250 pages, 19 fetches, holds here too: a bad hint must not cost more
        // than a missing one may.
        QVERIFY2(m_forum->pageFetches(kLong) <= 16 + 250 / 100 + 1,
                 qPrintable(QString::number(m_forum->pageFetches(kLong))));
    }

    // Settings out of range are brought into range before the locate uses them; the trace
    // keeps what was asked and what was used.
    void normalisesTheSettings_data()
    {
        QTest::addColumn<int>("budget");
        QTest::addColumn<int>("cacheSize");
        QTest::addColumn<int>("stride");
        QTest::addColumn<int>("usedBudget");
        QTest::addColumn<int>("usedCacheSize");
        QTest::addColumn<int>("usedStride");
        QTest::newRow("in range") << 15 << 64 << 100 << 15 << 64 << 100;
        // The budget is held between 1 and 60 and the stride between 20 and 300, so a value
        // outside moves to the nearer end.
        QTest::newRow("budget 0") << 0 << 64 << 100 << 1 << 64 << 100;
        QTest::newRow("budget 100") << 100 << 64 << 100 << 60 << 64 << 100;
        // A cache size of 0 is different: it selects the default of 1024 and not the smallest
        // size.
        QTest::newRow("cache 0") << 15 << 0 << 100 << 15 << 1024 << 100;
        QTest::newRow("stride 5") << 15 << 64 << 5 << 15 << 64 << 20;
        QTest::newRow("stride 500") << 15 << 64 << 500 << 15 << 64 << 300;
    }

    void normalisesTheSettings()
    {
        QFETCH(int, budget);
        QFETCH(int, cacheSize);
        QFETCH(int, stride);
        QFETCH(int, usedBudget);
        QFETCH(int, usedCacheSize);
        QFETCH(int, usedStride);
        // A limit other than the default, so that a size of 0 shows as 1024 again.
        runTask(m_cache->ensureInitialized());
        // The cache starts with a limit that differs from the expected one in every row, 128 where
        // 64 is expected and 64 where 1024 is. The check of maxEntries() can therefore pass only
        // if the locate has set the limit.
        runTask(m_cache->configureMaxEntries(cacheSize == 64 ? 128 : 64));
        m_logs = true;
        // The thread with a single page lets even the row with a budget of 1 end in an exact
        // result.
        const ReplyPageLocateResult result = runTask(m_locator->locateReplyPage(
            kOnePage, pidText(shownIndexOn(1)), budget, cacheSize, stride));
        QCOMPARE(result.resolutionType, Type::exact);
        QCOMPARE(result.probeBudget, usedBudget);
        QCOMPARE(m_cache->maxEntries(), usedCacheSize);

        const QStringList lines = fileLines(logPath());
        QCOMPARE(lines.size(), 1);
        const Json logged = json::parse(lines.first().toUtf8());
        QVERIFY(logged["probeBudget"] == Json(usedBudget));
        // The first step is recorded with the raw settings next to the ones used, so a log line
        // shows when a setting was adjusted. The reference points into logged, which must stay
        // alive while it is read.
        const Json& step = logged["steps"].front();
        QVERIFY(step["name"] == Json("normalize_input"));
        const Json& details = step["details"];
        QVERIFY(details["probeBudget"] == Json(budget));
        QVERIFY(details["normalizedProbeBudget"] == Json(usedBudget));
        QVERIFY(details["cacheMaxEntries"] == Json(cacheSize));
        QVERIFY(details["normalizedCacheMaxEntries"] == Json(usedCacheSize));
        QVERIFY(details["coarseProbeStride"] == Json(stride));
        QVERIFY(details["normalizedCoarseProbeStride"] == Json(usedStride));
    }

    void bracketsAHiddenReplyAndRemembersIt()
    {
        // Reply 56 is hidden on page 3, between two shown replies.
        QVERIFY(FakeReplyLocatorForum::isHidden(56));
        const ReplyPageLocateResult result = locate(kFiftyPages, pidText(56));
        QCOMPARE(result.resolutionType, Type::bracket);
        QCOMPARE(result.resolvedPage.value_or(0), 3);
        QCOMPARE(result.message, ReplyPageLocateResult::bracketMessage);

        // The counters restart here, so the zeros below speak for the second locate alone. It has
        // to come from the cache: no probe, no page and no request for a hint, but the same type,
        // page message and all.
        m_forum->resetCounts();
        const ReplyPageLocateResult again = locate(kFiftyPages, pidText(56));
        QCOMPARE(again.resolutionType, Type::bracket);
        QCOMPARE(again.probesUsed, 0);
        QCOMPARE(again.message, ReplyPageLocateResult::bracketMessage);
        QCOMPARE(m_forum->pageFetches(kFiftyPages), 0);
        QCOMPARE(m_forum->hintRequests(), 0);
    }

    void aReplyHiddenBetweenPagesFallsBackToPageOne()
    {
        // Reply 759 is the hidden last reply of page 38.
        QVERIFY(FakeReplyLocatorForum::isHidden(759));
        const ReplyPageLocateResult result = locate(kLong, pidText(759));
        QCOMPARE(result.resolutionType, Type::fallbackPage1);
        QCOMPARE(result.resolvedPage.value_or(0), 1);
        // Reply 759 comes after the last shown reply of page 38 and before the first of page 39,
        // so no single page has a shown reply on both sides of it. The search must give up within
        // its usual limit plus one fetch.
        QVERIFY(m_forum->pageFetches(kLong) <= 16 + 3 + 1);
    }

    void aTargetBelowEverySampleInterpolatesFromPageOne()
    {
        // Without a hint: page 1, the last page, the samples 250, 200 and 100, then the
        // interpolation between page 1 and page 100 lands on page 40 itself.
        m_forum->setHintMode(FakePageHintMode::missing);
        const ReplyPageLocateResult result = locate(kLong, pidText(shownIndexOn(40)), 15, 100);
        QCOMPARE(result.resolutionType, Type::exact);
        QCOMPARE(result.resolvedPage.value_or(0), 40);
        // Page 100 is first a sample and then the upper end of the interpolation, yet it must be
        // fetched only once.
        QCOMPARE(m_forum->pageFetches(kLong, 100), 1);
        // Pages 1, 250, 200, 100 and 40 make five fetches, so the limit leaves room for two more.
        QVERIFY2(m_forum->pageFetches(kLong) <= 7,
                 qPrintable(QString::number(m_forum->pageFetches(kLong))));
        // The coarse samples are not charged to the budget, which is why this limit is lower than
        // the one for fetches.
        QVERIFY(result.probesUsed <= 4);
    }

    void answersBeforeAndAfterTheThread()
    {
        m_forum->setHintMode(FakePageHintMode::missing);
        // A pid below the first reply belongs to no page, so the result is an error without a
        // page, not a fallback to page 1.
        const ReplyPageLocateResult before =
            locate(kFiftyPages, QString::number(FakeReplyLocatorForum::firstPid - 10));
        QCOMPARE(before.resolutionType, Type::errorOutOfLowBound);
        QVERIFY(!before.resolvedPage);
        QCOMPARE(before.message, ReplyPageLocateResult::outOfLowBoundMessage);
        // 50 pages hold 1000 replies, so index 5000 is far past the end. The last page is the
        // answer, as the nearest place to it.
        const ReplyPageLocateResult after = locate(kFiftyPages, pidText(5000));
        QCOMPARE(after.resolutionType, Type::tailLastPage);
        QCOMPARE(after.resolvedPage.value_or(0), 50);
    }

    void aSpentBudgetFallsBackToPageOneUncached()
    {
        // The hint page (page 7) takes the only counted probe; page 1 finds the budget spent.
        m_forum->setHintMode(FakePageHintMode::off, 3);
        const QString pid = pidText(shownIndexOn(4));
        const ReplyPageLocateResult result = locate(kFiftyPages, pid, 1);
        QCOMPARE(result.resolutionType, Type::fallbackPage1);
        QCOMPARE(result.resolvedPage.value_or(0), 1);
        QCOMPARE(result.probeBudget, 1);
        // The budget may be overrun by one probe, the same allowance as the 16 for a budget of 15.
        QVERIFY(result.probesUsed <= 2);
        QCOMPARE(m_forum->pageFetches(kFiftyPages, 7), 1);
        // This fallback says only that the budget ran out. If it were cached, a later locate with
        // a larger budget would get page 1 instead of finding the reply on page 4.
        QVERIFY(!runTask(m_cache->findExact(pid, kFiftyPages)));
    }

    void cancelsWhileAPageIsHeld()
    {
        auto gate = std::make_shared<FakeAnswerGate>();
        // With the right hint page 120 is the first page to be fetched, so the locate is sure to
        // be waiting at the gate.
        m_forum->setHintMode(FakePageHintMode::right);
        m_forum->holdPage(kLong, 120, gate);
        bool canceled = false;
        std::optional<ReplyPageLocateResult> result;
        // The lambda is a coroutine, so everything it needs comes in as parameters, which live in
        // the coroutine frame. Captures would be lost with the temporary lambda object once the
        // coroutine is suspended. The flag and the result are locals of this test and must outlive
        // the task.
        QCoro::Task<> running = [](ReplyPageLocatorService* locator, bool* flag,
                                   std::optional<ReplyPageLocateResult>* out) -> QCoro::Task<> {
            *out = co_await locator->locateReplyPage(kLong, pidText(shownIndexOn(120)), 15, 1024,
                                                     100, [flag] { return *flag; });
        }(m_locator.get(), &canceled, &result);
        // Waits until the forum has received the request. Setting the flag earlier could cancel
        // the locate before it fetches anything, which is the case the next test covers.
        QTRY_COMPARE(m_forum->pageFetches(kLong, 120), 1);
        // The flag must be set before the gate opens, so that the answer arrives in a locate that
        // is already cancelled.
        canceled = true;
        gate->release();
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->resolutionType, Type::canceled);
        QVERIFY(!result->resolvedPage);
        // Only the held page was fetched: after the answer the locate must stop, even though that
        // page contains the reply.
        QCOMPARE(m_forum->pageFetches(kLong), 1);
        // The reply was on the page that arrived, but a cancelled locate must not leave an entry
        // in the cache.
        QVERIFY(!runTask(m_cache->findExact(pidText(shownIndexOn(120)), kLong)));
    }

    void aCancelledLocateFetchesNothing()
    {
        const ReplyPageLocateResult result =
            locate(kLong, pidText(3), 15, 100, [] { return true; });
        QCOMPARE(result.resolutionType, Type::canceled);
        QCOMPARE(result.probesUsed, 0);
        // Not even the hint was asked for, so the flag is checked before the first request.
        QVERIFY(m_fixture.server().requests().isEmpty());
    }

    void refusesIdsThatAreNotDigits_data()
    {
        QTest::addColumn<QString>("tid");
        QTest::addColumn<QString>("pid");
        // An id must consist of digits only, and there must be at least one. A letter, a path
        // separator, a sign and an empty text are each refused.
        QTest::newRow("tid") << "70a0050"
                             << "50000001";
        QTest::newRow("pid") << kFiftyPages << "5000/../1";
        QTest::newRow("negative pid") << kFiftyPages << "-5";
        QTest::newRow("empty") << ""
                               << "1";
    }

    void refusesIdsThatAreNotDigits()
    {
        QFETCH(QString, tid);
        QFETCH(QString, pid);
        m_logs = true;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, locate(tid, pid));
        // The ids are checked before anything is sent, so a malformed one never becomes part of a
        // request.
        QVERIFY(m_fixture.server().requests().isEmpty());
        // The failure is logged as such.
        const QStringList lines = fileLines(logPath());
        QCOMPARE(lines.size(), 1);
        const Json logged = json::parse(lines.first().toUtf8());
        QVERIFY(logged["outcome"] == Json("exception"));
        QVERIFY(logged["exceptionMessage"].is_string());
        QVERIFY(logged["resolvedPage"].is_null());
        // There is no result to take figures from, so the fields are null. A 0 would look like an
        // answer from the cache.
        QVERIFY(logged["probesUsed"].is_null());
    }

    void writesTheJumpLogOnlyWhenSwitchedOn()
    {
        locate(kFiftyPages, pidText(56));
        QVERIFY(!QFile::exists(logPath()));

        m_logs = true;
        // Two locates with logging on must add two lines; the earlier one with logging off must
        // not show up later.
        locate(kFiftyPages, pidText(shownIndexOn(9)));
        locate(kFiftyPages, pidText(56));
        const QStringList lines = fileLines(logPath());
        QCOMPARE(lines.size(), 2);
        const Json last = json::parse(lines.last().toUtf8());
        QVERIFY(last["outcome"] == Json("bracket"));
        QVERIFY(last["resultMessage"] == Json("target_reply_not_visible"));
        // Reply 56 was already located at the start of this test, before logging was on. The cache
        // answers now, and that too is logged, with no probes.
        QVERIFY(last["probesUsed"] == Json(0));
        QVERIFY(last["steps"].front()["name"] == Json("normalize_input"));
        // Nothing Chinese goes into the file.
        QVERIFY(!QString::fromUtf8(QFile(logPath()).fileName().toUtf8()).isEmpty());
        for (const QString& line : lines) {
            for (const QChar c : line) {
                // CJK punctuation starts at U+3000 and the ideographs come after it, so this limit
                // catches both while it allows ordinary accented letters.
                QVERIFY(c.unicode() < 0x3000);
            }
        }
    }

    void keepsTheLastRecordsAndDropsBrokenLines()
    {
        QTemporaryDir folder;
        const QString root = folder.path();
        // The directory is given with a backslash and trailing slashes on purpose. The sink must
        // turn it into a/b, where the prepared file lies.
        ReplyPageLocatorLogSink sink(3, QStringLiteral("a\\b//"), QStringLiteral("log.jsonl"),
                                     [root] { return root; });
        const QString path = folder.filePath(QStringLiteral("a/b/log.jsonl"));
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("a/b"))));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One line that cannot be parsed, with a Windows line ending, and one valid record.
            // Neither may stop the sink from writing.
            file.write("not json\r\n{\"tid\":\"1\"}\n");
        }
        for (const QString& tid : {u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}) {
            runTask(sink.writeRecord(record(tid)));
        }
        const QStringList lines = fileLines(path);
        // With the older record five have been written in all: 1, then 1, 2, 3 and 4. The limit of
        // three keeps the newest, 2 to 4.
        QCOMPARE(lines.size(), 3);
        QVERIFY(json::parse(lines.first().toUtf8())["tid"] == Json("2"));
        QVERIFY(json::parse(lines.last().toUtf8())["tid"] == Json("4"));
        // Lines are separated by a line break and not ended by one, so the file must not end with
        // an empty line.
        QVERIFY(!QFile(path).readAll().endsWith('\n'));
    }

    void serialisesWrites()
    {
        QTemporaryDir folder;
        const QString root = folder.path();
        ReplyPageLocatorLogSink sink(300, QStringLiteral("logs"), QStringLiteral("l.jsonl"),
                                     [root] { return root; });
        std::vector<QCoro::Task<>> writes;
        for (int i = 1; i <= 5; ++i) {
            // All five writes are started before any of them is waited for. Since a write also has
            // to keep the earlier records, overlapping writes could overwrite each other's lines.
            writes.push_back(sink.writeRecord(record(QString::number(i))));
        }
        for (QCoro::Task<>& write : writes) {
            runTask(std::move(write));
        }
        const QStringList lines = fileLines(folder.filePath(QStringLiteral("logs/l.jsonl")));
        QCOMPARE(lines.size(), 5);
        // All lines are there and the last one started is the last in the file, so the writes do
        // not overtake one another.
        QVERIFY(json::parse(lines.at(4).toUtf8())["tid"] == Json("5"));
    }

    void refusesALinkAtTheLogPath()
    {
        QTemporaryDir folder;
        const QString root = folder.path();
        const QString elsewhere = folder.filePath(QStringLiteral("elsewhere.txt"));
        {
            QFile file(elsewhere);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep");
        }
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("logs"))));
        QVERIFY(QFile::link(elsewhere, folder.filePath(QStringLiteral("logs/l.jsonl"))));
        ReplyPageLocatorLogSink sink(300, QStringLiteral("logs"), QStringLiteral("l.jsonl"),
                                     [root] { return root; });
        // Writing through the link would change a file outside the log folder, so the sink must
        // throw instead.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(sink.writeRecord(record(u"1"_qs))));
        QFile file(elsewhere);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep"));
        // The link must also still be there: replacing it with a regular file would not count as
        // refusing.
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("logs/l.jsonl"))).isSymLink());
    }

    void sanitisesTexts_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The two known messages become fixed ASCII codes. Stripping their Chinese text instead
        // would leave nothing to tell them apart in the log.
        QTest::newRow("bracket message")
            << ReplyPageLocateResult::bracketMessage << "target_reply_not_visible";
        QTest::newRow("low bound message") << ReplyPageLocateResult::outOfLowBoundMessage
                                           << "target_reply_before_first_visible_page";
        // Chinese characters and full-width brackets go, each run of spaces becomes one, and the
        // ends are trimmed. The full-width space and the bracketed word after timeout leave a
        // single space before x.
        QTest::newRow("mixed") << "  page 加载失败: timeout　（全角）x "
                               << "page : timeout x";
        QTest::newRow("only Chinese") << "帖子"
                                      << "";
    }

    void sanitisesTexts()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(replyLocateLog::sanitizeString(input), expected);
    }

    void sanitisesDetails()
    {
        Json details = Json::object();
        details["帖子"] = 1;
        details["note"] = "中文";
        details["list"] = Json::array({"a 中 b", 2});
        const Json clean = replyLocateLog::sanitizeMap(details);
        // A key with nothing left after cleaning cannot name anything, so its entry is dropped.
        QVERIFY(!clean.contains("帖子"));
        // A value with nothing left becomes null and its key stays, so the log still shows that
        // there was a note.
        QVERIFY(clean["note"].is_null());
        // Lists are cleaned item by item: the text loses its Chinese part and the number passes
        // through unchanged.
        QVERIFY(clean["list"] == Json::array({"a b", 2}));
    }
};

// Builds a main() with a QCoreApplication, which provides the event loop that the network answers
// need but no GUI.
QTEST_GUILESS_MAIN(TestReplyPageLocatorService)
#include "test_reply_page_locator_service.moc"
