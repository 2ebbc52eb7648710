#include "services/thread/thread_edit_notices.h"
#include "support/fake_forum_fixture.h"
#include "support/held_search_service.h"
#include "support/task_runner.h"
#include "utils/app_context.h"
#include "viewModels/list/thread_search_view_model.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

Result<SearchResults> page(int current, int total, const QString& title = u"雨"_s)
{
    return Result<SearchResults>::success(searchResultsOf(current, total, title));
}

Result<SearchResults> failed()
{
    return Result<SearchResults>::failure(ThreadSearchService::searchFailedMessage);
}

} // namespace

class TestThreadSearchViewModel final : public QObject {
    Q_OBJECT

    FakeForumFixture m_forum;
    std::unique_ptr<HeldSearchService> m_service;
    std::unique_ptr<ThreadSearchViewModel> m_model;

    ThreadSearchViewModel& model() { return *m_model; }

    // A search for "雨" answered with the given page; no request left running.
    void searchShowing(int current, int total)
    {
        QVERIFY(model().submitSearch(u"雨"_s));
        m_service->answer(int(m_service->calls.size()) - 1, page(current, total));
        QVERIFY(!model().isSearchLoading());
        QCOMPARE(model().searchPage(), current);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_service = std::make_unique<HeldSearchService>(m_forum.client());
        m_model = std::make_unique<ThreadSearchViewModel>(*m_service);
    }

    void cleanup()
    {
        m_service->answerRest();
        QVERIFY(!m_model || !model().isSearchLoading());
        m_model.reset();
    }

    void openAndCloseTheField()
    {
        QSignalSpy changes(&model(), &ChangeNotifier::changed);
        model().collapseSearch(); // browsing: nothing to close
        QCOMPARE(changes.size(), 0);

        model().toggleSearch();
        QVERIFY(model().isSearchExpanded());
        QVERIFY(!model().isSearchActive());
        QVERIFY(model().isSearchEngaged());
        model().expandSearch(); // open already
        QCOMPARE(changes.size(), 1);

        model().setSearchText(u"雨"_s); // the view's echo of the field
        QCOMPARE(changes.size(), 1);
        model().toggleSearch();
        QVERIFY(!model().isSearchEngaged());
        QCOMPARE(model().searchText(), QString());
        QCOMPARE(changes.size(), 2);
        QVERIFY(m_service->calls.isEmpty());
    }

    void submit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query"); // empty: refused

        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("spaces") << u"   "_s << QString();
        QTest::newRow("ideographic space and byte-order mark") << u"\u3000\uFEFF"_s << QString();
        QTest::newRow("word between spaces") << u"  雨夜  "_s << u"雨夜"_s;
        QTest::newRow("inner space kept") << u"\t雨 夜\n"_s << u"雨 夜"_s;
    }
    void submit()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        model().expandSearch();
        model().setSearchText(text);
        QSignalSpy changes(&model(), &ChangeNotifier::changed);

        QCOMPARE(model().submitSearch(text), !query.isEmpty());
        if (query.isEmpty()) {
            QCOMPARE(changes.size(), 0);
            QCOMPARE(model().searchText(), text);
            QVERIFY(!model().isSearchActive());
            QVERIFY(m_service->calls.isEmpty());
            return;
        }
        QCOMPARE(changes.size(), 1);
        QCOMPARE(model().searchText(), query);
        QCOMPARE(model().searchQuery(), std::optional(query));
        QVERIFY(model().isSearchActive());
        QVERIFY(model().isSearchExpanded());
        QVERIFY(model().isSearchLoading());
        QCOMPARE(m_service->calls.size(), 1);
        QCOMPARE(m_service->calls.at(0).query, query);
        QCOMPARE(m_service->calls.at(0).page, 1);
        QCOMPARE(m_service->calls.at(0).sort, ThreadSearchSort::general);

        m_service->answer(0, page(1, 3, query));
        QVERIFY(!model().isSearchLoading());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(model().searchResults()->query.q, query);
        QVERIFY(!model().searchError());
    }

    // A request overtaken by a newer one, or by closing, applies nothing when it ends.
    void onlyTheNewestAnswerApplies_data()
    {
        QTest::addColumn<QString>("overtaker");
        QTest::addColumn<bool>("olderFails");

        QTest::newRow("sort change, older succeeds") << u"sort"_s << false;
        QTest::newRow("sort change, older fails") << u"sort"_s << true;
        QTest::newRow("new query") << u"submit"_s << false;
        QTest::newRow("close") << u"close"_s << false;
        QTest::newRow("close, older fails") << u"close"_s << true;
    }
    void onlyTheNewestAnswerApplies()
    {
        QFETCH(QString, overtaker);
        QFETCH(bool, olderFails);
        QVERIFY(model().submitSearch(u"雨"_s));
        if (overtaker == u"sort"_s) {
            model().onSearchSortChanged(ThreadSearchSort::replyTime);
        } else if (overtaker == u"submit"_s) {
            QVERIFY(model().submitSearch(u"雪"_s));
        } else {
            model().collapseSearch();
        }
        const bool closed = overtaker == u"close"_s;
        QCOMPARE(m_service->calls.size(), closed ? 1 : 2);
        if (!closed) {
            m_service->answer(1, page(1, 5));
            QVERIFY(!model().isSearchLoading());
        }
        QSignalSpy changes(&model(), &ChangeNotifier::changed);

        m_service->answer(0, olderFails ? failed() : page(1, 9));
        QCOMPARE(changes.size(), 0);
        QVERIFY(!model().searchError());
        QVERIFY(!model().isSearchLoading());
        if (closed) {
            QVERIFY(!model().isSearchEngaged());
            QVERIFY(!model().searchResults());
            QVERIFY(!model().searchQuery());
        } else {
            QCOMPARE(model().searchResults()->searchRes.totalPage, 5);
        }
    }

    // Wheeling past the top, F5 and the retry button may all ask again while the request for
    // the same query, page and sort runs: they wait for it and send nothing.
    void refreshWhileARequestRunsWaitsForIt()
    {
        searchShowing(2, 4);
        QCoro::Task<> first = model().refreshSearchResults();
        QCOMPARE(m_service->calls.size(), 2);
        QSignalSpy changes(&model(), &ChangeNotifier::changed);
        std::vector<QCoro::Task<>> repeats;
        for (int i = 0; i < 15; ++i) {
            repeats.push_back(model().refreshSearchResults());
        }
        QCOMPARE(m_service->calls.size(), 2);
        QCOMPARE(changes.size(), 0);
        QVERIFY(!repeats.front().isReady());

        m_service->answer(1, page(2, 4));
        QVERIFY(first.isReady());
        for (const QCoro::Task<>& repeat : repeats) {
            QVERIFY(repeat.isReady());
        }
        QCOMPARE(changes.size(), 1);

        // Once it has ended, a refresh asks again.
        QCoro::Task<> again = model().refreshSearchResults();
        QCOMPARE(m_service->calls.size(), 3);
        m_service->answer(2, page(2, 4));
        runTask(std::move(again));
    }

    void queryKeepsTheSortUntilClosed()
    {
        searchShowing(2, 4);
        model().onSearchSortChanged(ThreadSearchSort::lightsInLastMonth);
        QCOMPARE(m_service->calls.at(1).page, 1); // a new sort starts at page 1
        QCOMPARE(model().searchSort(), ThreadSearchSort::lightsInLastMonth);
        model().onSearchSortChanged(ThreadSearchSort::lightsInLastMonth); // the same: nothing
        QCOMPARE(m_service->calls.size(), 2);

        QVERIFY(model().submitSearch(u"雪"_s));
        QCOMPARE(m_service->calls.at(2).query, u"雪"_s);
        QCOMPARE(m_service->calls.at(2).page, 1);
        QCOMPARE(m_service->calls.at(2).sort, ThreadSearchSort::lightsInLastMonth);

        model().collapseSearch();
        QCOMPARE(model().searchSort(), ThreadSearchSort::general);
        QCOMPARE(model().searchPage(), 1);
        QVERIFY(!model().isSearchLoading());
    }

    void sortWithoutAQuery()
    {
        model().expandSearch();
        QSignalSpy changes(&model(), &ChangeNotifier::changed);
        model().onSearchSortChanged(ThreadSearchSort::replyTime);
        QCOMPARE(model().searchSort(), ThreadSearchSort::replyTime);
        QCOMPARE(changes.size(), 1);
        QVERIFY(m_service->calls.isEmpty());
        QVERIFY(!model().isSearchActive());

        // Before any search, the field's text stands for the query.
        model().setSearchText(u" 雨 "_s);
        model().onSearchSortChanged(ThreadSearchSort::newestPublishTime);
        QCOMPARE(m_service->calls.size(), 1);
        QCOMPARE(m_service->calls.at(0).query, u"雨"_s);
        QCOMPARE(m_service->calls.at(0).sort, ThreadSearchSort::newestPublishTime);
        QVERIFY(model().isSearchActive());
    }

    void pageRequests_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("sent"); // 0: nothing sent

        QTest::newRow("next") << 2 << 4 << 3 << 3;
        QTest::newRow("page 0 asks page 1") << 3 << 4 << 0 << 1;
        QTest::newRow("negative asks page 1") << 3 << 4 << -5 << 1;
        QTest::newRow("beyond the last asks the last") << 1 << 4 << 99 << 4;
        QTest::newRow("the page shown") << 2 << 4 << 2 << 0;
        QTest::newRow("clamped onto the page shown") << 4 << 4 << 7 << 0;
        QTest::newRow("no pages") << 1 << 0 << 1 << 0;
    }
    void pageRequests()
    {
        QFETCH(int, current);
        QFETCH(int, total);
        QFETCH(int, asked);
        QFETCH(int, sent);
        searchShowing(current, total);
        model().onSearchSortChanged(ThreadSearchSort::replyTime);
        m_service->answer(1, page(current, total));
        QVERIFY(!model().isSearchLoading());

        model().onSearchPageRequested(asked);
        QCOMPARE(m_service->calls.size(), sent ? 3 : 2);
        if (sent) {
            QCOMPARE(m_service->calls.at(2).page, sent);
            QCOMPARE(m_service->calls.at(2).query, u"雨"_s);
            QCOMPARE(m_service->calls.at(2).sort, ThreadSearchSort::replyTime);
            QCOMPARE(model().searchPage(), sent);
            model().onSearchPageRequested(asked == 3 ? 4 : 3); // refused while loading
            QCOMPARE(m_service->calls.size(), 3);
        }
    }

    void pageRequestWithoutResults()
    {
        QVERIFY(model().submitSearch(u"雨"_s));
        m_service->answer(0, failed());
        QVERIFY(!model().isSearchLoading());
        model().onSearchPageRequested(2);
        QCOMPARE(m_service->calls.size(), 1);
    }

    void failureKeepsTheAskedPageForARetry()
    {
        searchShowing(1, 4);
        model().onSearchPageRequested(3);
        QVERIFY(model().searchResults()); // the hits stay while the page loads
        m_service->answer(1, failed());
        QVERIFY(!model().isSearchLoading());
        QCOMPARE(model().searchError(), std::optional(ThreadSearchService::searchFailedMessage));
        QVERIFY(!model().searchResults());
        QCOMPARE(model().searchPage(), 3);

        QCoro::Task<> refreshing = model().refreshSearchResults();
        QVERIFY(!model().searchError());
        QCOMPARE(m_service->calls.size(), 3);
        QCOMPARE(m_service->calls.at(2).page, 3);
        QCOMPARE(m_service->calls.at(2).query, u"雨"_s);
        QVERIFY(!refreshing.isReady());
        m_service->answer(2, page(3, 4));
        runTask(std::move(refreshing));
        QCOMPARE(model().searchResults()->currentPage(), 3);
    }

    void refreshWithoutAQueryEndsAtOnce()
    {
        model().expandSearch();
        QCoro::Task<> refreshing = model().refreshSearchResults();
        QVERIFY(refreshing.isReady());
        QVERIFY(m_service->calls.isEmpty());
    }

    void answerAfterDisposalOrDestructionChangesNothing()
    {
        QVERIFY(model().submitSearch(u"雨"_s));
        QSignalSpy changes(&model(), &ChangeNotifier::changed);
        model().dispose();
        m_service->answer(0, page(1, 2));
        QCOMPARE(changes.size(), 0);
        QVERIFY(!model().searchResults());

        QVERIFY(model().submitSearch(u"雪"_s));
        m_model.reset();
        m_service->answer(1, page(1, 2)); // must not touch the destroyed model
    }

    // A saved edit renames the thread's hits in place, as a snippet of plain text, without a
    // request; an edit of a thread the results do not show changes nothing.
    void aSavedEditRenamesTheThreadsHits()
    {
        AppContext context;
        ThreadEditNotices notices;
        context.provideValue<ThreadSearchService>(m_service.get(), u"ThreadSearchService"_s);
        context.provideValue<ThreadEditNotices>(&notices, u"ThreadEditNotices"_s);
        m_model = ThreadSearchViewModel::fromContext(context);
        QVERIFY(model().submitSearch(u"雨"_s));
        SearchResults results = searchResultsOf(1, 1, u"<em>雨</em>夜"_s);
        const SingleResult first = results.searchRes.data.at(0);
        for (const QString& id : {u" 102 "_s, u"1021"_s, u"102x"_s}) {
            SingleResult hit = first;
            hit.id = id;
            results.searchRes.data.append(hit);
        }
        m_service->answer(0, Result<SearchResults>::success(results));
        QCOMPARE(model().items().size(), 4);
        QSignalSpy changes(&model(), &ChangeNotifier::changed);

        notices.announce(u"77"_s, u"别的帖子"_s);
        QCOMPARE(changes.size(), 0);

        notices.announce(u"102"_s, u"[剧透]<雨> & 夜"_s);
        QCOMPARE(changes.size(), 1);
        QStringList titles;
        for (const SingleResult& hit : model().items()) {
            titles.append(hit.title);
        }
        QCOMPARE(titles, (QStringList{u"<em>雨</em>夜"_s, u"[剧透]&lt;雨&gt; &amp; 夜"_s,
                                      u"<em>雨</em>夜"_s, u"<em>雨</em>夜"_s}));
        QCOMPARE(m_service->calls.size(), 1);
    }
};

QTEST_MAIN(TestThreadSearchViewModel)
#include "test_thread_search_view_model.moc"
