/*
 * Drives a UserFavoritesViewModel against a fake forum server and checks both what it shows and
 * how many requests it sends. Each model test fills the fake account's favourites, builds a real
 * UserHomeService on the fixture's client, runs the model's tasks and compares its state with the
 * server's request log. init() has to add the account before setFavorites() can fill it. The
 * paging rule is also checked on its own through the static decideNextPage(), without a server.
 */
#include "services/thread/thread_edit_notices.h"
#include "services/user_home/user_home_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_user_home_routes.h"
#include "support/task_runner.h"
#include "viewModels/user/user_favorites_view_model.h"

#include <QSignalSpy>
#include <QTest>

using OrderedJson = nlohmann::ordered_json;

namespace {

// The tests also pass this number to the model as the literal 1234567890123, so the text and those
// literals have to change together.
const QString kEuid = QStringLiteral("1234567890123");
// Has to stay a plain decimal number: init() converts it with toLongLong() for the account, while
// the model gets the text itself.
const QString kPuid = QStringLiteral("24681357");

} // namespace

class TestUserFavoritesViewModel final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::shared_ptr<FakeUserHomeState> m_state;

    // Matches the end of the path, so callers can name just the endpoint. For a puid they put a
    // slash in front, which keeps a longer number with the same last digits from counting.
    int requestsTo(const QString& path) const
    {
        int count = 0;
        for (const FakeHttpRequest& request : m_forum.server().requests()) {
            count += request.path.endsWith(path) ? 1 : 0;
        }
        return count;
    }

    // count favourites; those from `boardFrom` on are the board's, the others another's.
    void setFavorites(int count, int boardFrom = 0)
    {
        // Relies on the account added by init(); the list is replaced, not extended.
        FakeUserHomeAccount& account = m_state->accounts.first();
        account.favorites.clear();
        for (int i = 0; i < count; ++i) {
            // Ids run from 7000 in list order, so entry 1 is thread 7001. With count 40 and
            // boardFrom 30, entries 0 to 29 get 55 and entries 30 to 39 get 788, which makes a
            // full first page without a single entry of the board.
            account.favorites.append(
                FakeUserHomeState::thread(7000 + i, QStringLiteral("收藏 %1").arg(i), 5,
                                          QStringLiteral("n"), i >= boardFrom ? 788 : 55));
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    // Qt Test calls this before each test function and again for each data row, so a row starts
    // with one fresh account.
    void init()
    {
        m_state = registerFakeUserHomeRoutes(m_forum.server(), m_forum.endpoints());
        m_state->add(kEuid, kPuid.toLongLong(), QStringLiteral("演示账号"));
    }

    // The tests compare exact request counts, so requests of one row must not be left for the
    // next.
    void cleanup()
    {
        m_forum.reset();
        m_state.reset();
    }

    // What follows a page: "end" or the next page's number.
    void pagingDecision_data()
    {
        QTest::addColumn<qint64>("page");
        QTest::addColumn<qint64>("pageSize");
        QTest::addColumn<qint64>("totalElements");
        QTest::addColumn<qint64>("totalPage");
        QTest::addColumn<qint64>("rawCount");
        // 0 stands for the end here, as no row expects page 0 to follow.
        QTest::addColumn<qint64>("next");
        // 1 * 30 = 30 is below 61 and page 1 is below 3, so page 2 follows.
        QTest::newRow("first of three") << 1LL << 30LL << 61LL << 3LL << 30LL << 2LL;
        QTest::newRow("last of three") << 3LL << 30LL << 61LL << 3LL << 1LL << 0LL;
        // 3 * 30 = 90 is still below 100, but page 3 is the last of 3: either limit is enough to
        // end the list.
        QTest::newRow("page count reached before the total")
            << 3LL << 30LL << 100LL << 3LL << 30LL << 0LL;
        QTest::newRow("page beyond the count") << 5LL << 30LL << 61LL << 3LL << 30LL << 0LL;
        // The other limit: 2 * 30 = 60 reaches the total although 5 pages are announced.
        QTest::newRow("total reached before the page count")
            << 2LL << 30LL << 60LL << 5LL << 30LL << 0LL;
        QTest::newRow("total 0") << 1LL << 30LL << 0LL << 2LL << 0LL << 0LL;
        // With page 0 the announced totals are not used; the raw count decides. 30 entries make a
        // full page, so page 0 + 1 follows, while the 29 of the next row end the list.
        QTest::newRow("no sensible paging, full page") << 0LL << 30LL << 61LL << 3LL << 30LL << 1LL;
        QTest::newRow("no sensible paging, short page") << 4LL << 0LL << 61LL << 3LL << 29LL << 0LL;
        // A page count of 0 must not be read as a count that page 2 has already passed.
        QTest::newRow("page count 0, full page") << 2LL << 30LL << 90LL << 0LL << 30LL << 3LL;
        // 2 * 3000000000000000000 still fits into a qint64 and lies below the total, so page 3
        // follows. The raw count of 0 does not end the list as long as the paging numbers make
        // sense.
        QTest::newRow("huge numbers")
            << 2LL << 3000000000000000000LL << 9223372036854775807LL << 9LL << 0LL << 3LL;
    }

    void pagingDecision()
    {
        QFETCH(qint64, page);
        QFETCH(qint64, pageSize);
        QFETCH(qint64, totalElements);
        QFETCH(qint64, totalPage);
        QFETCH(qint64, rawCount);
        QFETCH(qint64, next);
        const auto decision = UserFavoritesViewModel::decideNextPage(page, pageSize, totalElements,
                                                                     totalPage, rawCount);
        QCOMPARE(decision.end, next == 0);
        // At the end nextPage carries no promise, so it is compared only when a page follows.
        if (next != 0) {
            QCOMPARE(decision.nextPage, next);
        }
    }

    // The euid comes from the identity, else the profile, else one lookup by puid that later
    // pages reuse.
    void resolvesTheEuid_data()
    {
        QTest::addColumn<std::optional<qint64>>("identityEuid");
        QTest::addColumn<std::optional<qint64>>("profileEuid");
        QTest::addColumn<int>("lookups");
        // The profile's 5 differs on purpose: had it been preferred, the euid checks at the end of
        // the test would fail.
        QTest::newRow("identity") << std::optional<qint64>(1234567890123)
                                  << std::optional<qint64>(5) << 0;
        QTest::newRow("profile") << std::optional<qint64>() << std::optional<qint64>(1234567890123)
                                 << 0;
        QTest::newRow("lookup") << std::optional<qint64>() << std::optional<qint64>() << 1;
    }

    void resolvesTheEuid()
    {
        QFETCH(std::optional<qint64>, identityEuid);
        QFETCH(std::optional<qint64>, profileEuid);
        QFETCH(int, lookups);
        // 61 entries make pages of 30, 30 and 1, so init() and two further loads reach the end
        // with three requests.
        setFavorites(61);
        UserHomeService service(m_forum.client());
        UserFavoritesViewModel model(identityEuid, kPuid, profileEuid, service);
        runTask(model.init());
        runTask(model.loadMore());
        runTask(model.loadMore());
        QCOMPARE(model.threads().size(), 61);
        QVERIFY(model.isEnd());
        QCOMPARE(requestsTo(QStringLiteral("getFavoritesList")), 3);
        // In the lookup row this stays 1 over all three pages, which shows that the found euid is
        // kept.
        QCOMPARE(requestsTo(QLatin1Char('/') + kPuid), lookups);
        QCOMPARE(model.cachedEuid(), std::optional<QString>(kEuid));
        QCOMPARE(m_forum.server().lastRequest()->queryValue(QStringLiteral("euid")), kEuid);
    }

    void failedLookupShowsItsSentenceAndRetryLooksAgain()
    {
        setFavorites(3);
        // The queued answer serves one request only; the second lookup gets the account's regular
        // answer.
        m_forum.server().queueResponses("GET", m_forum.endpoints().userSpaceHost,
                                        QLatin1Char('/') + kPuid, FakeHttpResponse(500));
        UserHomeService service(m_forum.client());
        UserFavoritesViewModel model(std::nullopt, kPuid, std::nullopt, service);
        runTask(model.init());
        QVERIFY(model.hasInitialLoadError());
        QCOMPARE(model.errorMessage(), std::optional<QString>(QStringLiteral(
                                           "未能解析当前用户身份，无法加载收藏列表。")));
        QVERIFY(model.isEnd());
        // The failure has set the end, so this load asks nothing and the lookup count stays at 1.
        // Only refresh() starts over.
        runTask(model.loadMore());
        QCOMPARE(requestsTo(QLatin1Char('/') + kPuid), 1);
        runTask(model.refresh());
        QCOMPARE(model.threads().size(), 3);
        QVERIFY(!model.errorMessage());
        QCOMPARE(requestsTo(QLatin1Char('/') + kPuid), 2);
    }

    void failedPageKeepsTheEntries()
    {
        setFavorites(61);
        UserHomeService service(m_forum.client());
        UserFavoritesViewModel model(1234567890123, kPuid, std::nullopt, service);
        runTask(model.init());
        // Queued after init(), so that the first page loads normally and the failure hits page 2.
        m_forum.server().queueResponses("GET", m_forum.endpoints().forumWebHost,
                                        QStringLiteral("/pcmapi/pc/space/v1/getFavoritesList"),
                                        FakeHttpResponse(500));
        runTask(model.loadMore());
        QCOMPARE(model.threads().size(), 30);
        // The page number moves on only after a successful load, so the next loadMore() asks for
        // page 2 again and brings the list from 30 to 60 entries without a gap.
        QCOMPARE(model.page(), 2);
        QCOMPARE(model.errorMessage(),
                 std::optional<QString>(QStringLiteral("收藏列表加载失败，请稍后重试。")));
        QVERIFY(!model.hasInitialLoadError());
        runTask(model.loadMore());
        QCOMPARE(model.threads().size(), 60);
    }

    // A first page of another board is followed at once by the next one: the loading state
    // lasts until the favourite arrives, never showing the empty list in between.
    void otherBoardsFirstThenTheBoard()
    {
        // Page 1 holds 30 entries of the other board, page 2 the 10 of this one.
        setFavorites(40, 30);
        UserHomeService service(m_forum.client());
        UserFavoritesViewModel model(1234567890123, kPuid, std::nullopt, service);
        bool loadStarted = false;
        bool sawEmptyState = false;
        // The refresh's own notice comes before its load starts.
        connect(&model, &ChangeNotifier::changed, this, [&] {
            // Once set, the flag stays set, so from the first loading notice on, a notice with an
            // empty list, no initial loading and no error counts as the empty state.
            loadStarted = loadStarted || model.isLoading();
            sawEmptyState =
                sawEmptyState || (loadStarted && !model.isInitialLoading() &&
                                  !model.hasInitialLoadError() && model.threads().isEmpty());
        });
        runTask(model.init());
        QCOMPARE(model.threads().size(), 10);
        QVERIFY(!sawEmptyState);
        QCOMPARE(requestsTo(QStringLiteral("getFavoritesList")), 2);
    }

    // A saved edit renames the thread's entries in place, without a request.
    void aSavedEditRenamesTheThreadsEntries()
    {
        setFavorites(3);
        UserHomeService service(m_forum.client());
        UserFavoritesViewModel model(1234567890123, kPuid, std::nullopt, service);
        ThreadEditNotices notices;
        model.followThreadEdits(notices);
        runTask(model.init());
        QCOMPARE(model.threads().size(), 3);
        const qsizetype requests = m_forum.server().requests().size();
        // Created after init(), so the notices of the load itself are not counted.
        QSignalSpy changes(&model, &ChangeNotifier::changed);

        notices.announce(QStringLiteral("77"), QStringLiteral("别的帖子"));
        QCOMPARE(changes.size(), 0);

        // setFavorites() gave entry 1 the id 7001, so only that title may change, with a single
        // notice.
        notices.announce(QStringLiteral("7001"), QStringLiteral("改过的标题"));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(model.threads().at(1).title, QStringLiteral("改过的标题"));
        QCOMPARE(model.threads().at(0).title, QStringLiteral("收藏 0"));
        QCOMPARE(m_forum.server().requests().size(), requests);
    }

    void tenEmptyPagesStopTheChain()
    {
        // 420 entries fill 14 pages, and with boardFrom at 1000 none of them is the board's. The
        // number of pages has to lie above the limit of ten but within ten more, so that one
        // resumed load reaches the end.
        setFavorites(30 * 14, 1000);
        UserHomeService service(m_forum.client());
        UserFavoritesViewModel model(1234567890123, kPuid, std::nullopt, service);
        runTask(model.init());
        QCOMPARE(requestsTo(QStringLiteral("getFavoritesList")), 10);
        QVERIFY(model.threads().isEmpty());
        QVERIFY(!model.isLoading());
        QVERIFY(!model.isEnd());
        QVERIFY(model.isAutoLoadPaused());
        // The pause has to be lifted first; the load then chains through pages 11 to 14, where 14
        // * 30 = 420 reaches the total.
        model.resumeAutoLoad();
        runTask(model.loadMore());
        QVERIFY(model.isEnd());
        QCOMPARE(requestsTo(QStringLiteral("getFavoritesList")), 14);
    }

    void refreshIsIgnoredWhileLoading()
    {
        setFavorites(3);
        m_state->gate = std::make_shared<FakeAnswerGate>();
        UserHomeService service(m_forum.client());
        UserFavoritesViewModel model(1234567890123, kPuid, std::nullopt, service);
        // Kept unfinished on purpose: the call already sets the loading state, and the gate holds
        // the answer back.
        auto first = model.init();
        QVERIFY(model.isInitialLoading());
        // Has to finish while the gate is still closed, which it can do only by not waiting for an
        // answer.
        runTask(model.refresh());
        m_state->gate->release();
        runTask(std::move(first));
        QCOMPARE(requestsTo(QStringLiteral("getFavoritesList")), 1);
        QCOMPARE(model.threads().size(), 3);
    }
};

// The tests need an event loop but no windows, hence the variant with a QCoreApplication. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestUserFavoritesViewModel)
#include "test_user_favorites_view_model.moc"
