// The user home on the UI thread at 1280 x 900, its answers ready in memory so that only the
// page's own work is timed: the first frame once the home and its first threads page are in,
// scroll steps over the threads tab with 600 entries loaded, and switches between the three
// tabs. Prints each figure beside its target and the machine's load. Run a Release build
// offscreen: QT_QPA_PLATFORM=offscreen pelorand_user_home_bench.
#include "bench_measure.h"
#include "network/app_http_client.h"
#include "pages/user/user_home_page.h"
#include "pages/user/user_home_page_view.h"
#include "services/user_home/user_home_service.h"
#include "stopwatch.h"
#include "support/fake_user_home_routes.h"
#include "utils/app_context.h"
#include "viewModels/user/user_home_view_model.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/user/user_home_display_option.h"
#include "widgets/user/user_home_display_select_widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

constexpr int kThreadCount = 600;

QByteArray dumped(const OrderedJson& value)
{
    return QByteArray::fromStdString(value.dump());
}

// The pages of one list, as the forum would answer them, read once by the program's readers.
template <typename Page, typename Read>
QList<Page> pagesOf(const QList<OrderedJson>& entries, int pageSize, Read read)
{
    QList<Page> pages;
    for (qsizetype from = 0; from <= entries.size(); from += pageSize) {
        OrderedJson list = OrderedJson::array();
        for (qsizetype i = from; i < std::min(entries.size(), from + pageSize); ++i) {
            list.push_back(entries.at(i));
        }
        pages.append(read(list, from / pageSize));
    }
    return pages;
}

// Answers every request at once from pages read beforehand.
class ReadyUserHomeService final : public UserHomeService {
public:
    ReadyUserHomeService(AppHttpClient& client, const FakeUserHomeAccount& account)
        : UserHomeService(client)
        , m_home(parseUserPage(QString::fromUtf8(FakeUserHomeState::userPage(account))))
    {
        m_threads = pagesOf<UserHomeThreadsPage>(
            account.threads, threadsPageSize, [](const OrderedJson& list, qsizetype) {
                return parseThreadsPage(dumped({{"data", list}}), ThreadListType::post);
            });
        m_recommends = pagesOf<UserHomeThreadsPage>(
            account.recommends, threadsPageSize, [](const OrderedJson& list, qsizetype) {
                return parseThreadsPage(dumped({{"data", {{"content", list}}}}),
                                        ThreadListType::recommend);
            });
        m_replies = pagesOf<UserHomeRepliesPage>(
            account.replies, repliesPageSize, [](const OrderedJson& list, qsizetype) {
                const qint64 maxTime =
                    list.empty() ? 0 : list.back().at("createTime").get<qint64>();
                return parseRepliesPage(
                    dumped({{"data", {{"maxTime", maxTime}, {"replyWithQuoteDtoList", list}}}}));
            });
    }

    QCoro::Task<UserHome> getAuthorHomeByIdentity(AuthorIdentity) override { co_return m_home; }

    QCoro::Task<UserHomeThreadsPage> loadThreadsPage(QString, int page,
                                                     ThreadListType type) override
    {
        const QList<UserHomeThreadsPage>& pages =
            type == ThreadListType::post ? m_threads : m_recommends;
        co_return pages.value(page - 1);
    }

    QCoro::Task<UserHomeRepliesPage> loadRepliesPage(QString, QString, int page) override
    {
        co_return m_replies.value(page - 1);
    }

private:
    UserHome m_home;
    QList<UserHomeThreadsPage> m_threads;
    QList<UserHomeThreadsPage> m_recommends;
    QList<UserHomeRepliesPage> m_replies;
};

// A home whose threads tab holds 600 entries of the board, of every kind the cards show.
FakeUserHomeAccount benchAccount()
{
    FakeUserHomeAccount account;
    account.euid = QStringLiteral("1234567890123");
    account.puid = 24681357;
    account.nickname = QStringLiteral("夜行者");
    account.followStatus = 2;
    FakeUserHomeState::fillDemoLists(account, 1, QStringLiteral("pic.vizu.test"));
    const QList<OrderedJson> kinds = account.threads;
    account.threads.clear();
    for (int i = 0; i < kThreadCount; ++i) {
        OrderedJson thread = kinds.at(i % kinds.size());
        thread["tid"] = 7000000 + i;
        thread["topic_id"] = UserHomeService::boardTopicId;
        account.threads.append(thread);
    }
    return account;
}

// One figure, wall and CPU: median, 95th percentile (which the target bounds) and maximum.
void report(const char* name, const Timing& timing, double target)
{
    for (const auto& [kind, times] :
         {std::pair{"wall", &timing.wallMs}, std::pair{"CPU", &timing.cpuMs}}) {
        const double p95 = benchMeasure::percentile(*times, 0.95);
        std::printf("%-31s %-4s median %6.2f ms  p95 %6.2f ms  max %6.2f ms  (%4zu runs)  "
                    "target p95 < %4.1f ms  %s\n",
                    name, kind, benchMeasure::median(*times), p95,
                    benchMeasure::percentile(*times, 1.0), times->size(), target,
                    p95 < target ? "met" : "MISSED");
    }
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

// Lets the event loop lay out and paint what changed; paints at once when it did not (so that
// every timed step ends with its frame, and none is painted twice).
void finishFrame(QWidget* page, const PaintCounter& paints)
{
    const int before = paints.count;
    benchMeasure::settle();
    if (paints.count == before) {
        page->repaint();
    }
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed()
                                          : QStringLiteral("unknown");
}

} // namespace

int main(int argc, char* argv[])
{
    benchMeasure::prepareApplication();
    QApplication app(argc, argv);
    benchMeasure::styleApplication(app);
    AppHttpClient client(ForumEndpoints::production(),
                         std::vector<std::shared_ptr<RequestInterceptor>>());
    const FakeUserHomeAccount account = benchAccount();
    ReadyUserHomeService service(client, account);
    AppContext context;
    context.provideValue(static_cast<UserHomeService*>(&service),
                         QStringLiteral("UserHomeService"));
    const AuthorIdentity identity = AuthorIdentity::euid(account.euid);

    QWidget window;
    window.resize(1280, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }

    // The first frame: the page built over its ready answers, laid out and painted.
    Timing firstFrames;
    for (int run = 0; run < 30; ++run) {
        const Stopwatch watch;
        auto* page = new UserHomePage(context, identity, &window);
        page->setGeometry(window.rect());
        page->show();
        PaintCounter pagePaints;
        page->installEventFilter(&pagePaints);
        finishFrame(page, pagePaints);
        watch.stopInto(firstFrames);
        if (!page->view()->infoCard() || page->view()->body()->cards().isEmpty()) {
            std::fprintf(stderr, "the first frame showed no card or no thread\n");
            return 1;
        }
        delete page;
        benchMeasure::settle();
    }

    auto* page = new UserHomePage(context, identity, &window);
    page->setGeometry(window.rect());
    page->show();
    benchMeasure::settle();
    UserHomeViewModel* model = page->view()->viewModel();
    while (!model->isEnd(DisplayStatus::threads)) {
        QCoro::Task<> loading = model->loadMoreThreads();
        benchMeasure::settle();
    }
    if (model->entryCount(DisplayStatus::threads) != kThreadCount) {
        std::fprintf(stderr, "the threads tab holds %lld entries\n",
                     static_cast<long long>(model->entryCount(DisplayStatus::threads)));
        return 1;
    }
    PagedListBody* body = page->view()->body();
    QScrollBar* bar = body->scrollArea()->verticalScrollBar();
    PaintCounter viewportPaints;
    body->scrollArea()->viewport()->installEventFilter(&viewportPaints);
    benchMeasure::settle();

    // Scroll steps of 120 pixels (a wheel notch) down the whole list and back up.
    Timing scrollSteps;
    int stepsChangingCards = 0;
    for (int direction : {1, -1}) {
        for (int step = 0; step < 2000; ++step) {
            const int before = bar->value();
            const QList<QWidget*> cardsBefore = body->cards();
            const Stopwatch watch;
            bar->setValue(before + direction * 120);
            finishFrame(page, viewportPaints);
            watch.stopInto(scrollSteps);
            stepsChangingCards += body->cards() != cardsBefore ? 1 : 0;
            if (bar->value() == before) {
                break;
            }
        }
    }
    const qsizetype cards = body->cards().size();

    // Tab switches, each to the next tab in turn; the first visit of a tab loads its page.
    Timing switches;
    const DisplayStatus order[] = {DisplayStatus::replies, DisplayStatus::recommends,
                                   DisplayStatus::threads};
    for (int run = 0; run < 30; ++run) {
        const DisplayStatus next = order[run % 3];
        const Stopwatch watch;
        QTest::mouseClick(page->view()->tabBar()->option(next), Qt::LeftButton);
        finishFrame(page, viewportPaints);
        watch.stopInto(switches);
        if (model->displayStatus() != next) {
            std::fprintf(stderr, "the tab did not switch\n");
            return 1;
        }
        // Let the scroll to the list's start end before the next switch.
        QTest::qWait(UserHomePageView::scrollMs + 50);
    }

    std::printf("load average: %s\n", qPrintable(loadAverage()));
    std::printf("first frame, first run (cold caches): %.2f ms wall\n", firstFrames.wallMs.front());
    report("first frame after the answers", firstFrames, 80);
    report("threads tab (600) scroll step", scrollSteps, 8);
    report("tab switch", switches, 16);
    std::printf("scroll steps that made or dropped a card: %d of %zu\n", stepsChangingCards,
                scrollSteps.wallMs.size());
    std::printf("thread cards that exist after scrolling: %lld of %lld rows\n",
                static_cast<long long>(cards), static_cast<long long>(body->rowCount()));
    delete page;
    return 0;
}
