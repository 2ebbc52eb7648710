// The messages page at 1280 x 800 over the fake forum on a thread of its own: a reply feed and
// a light feed of 500 mentions each (every kind of card the demo has: pictures, quotes, held
// and deleted replies, one to four lighters), each answered in one page, and 500 conversations
// in the forum's pages of 10.
//
// - First frame: from the page's construction, through the answers of its three feeds, to the
//   reply tab painted with its first cards (wall time, loopback round trips included, and the
//   UI thread's CPU time, the event loop's waiting included). Median of ten, after one run not
//   counted.
// - Lazy building: with every conversation loaded (by scrolling the private tab to its end, as
//   the reader would), the cards that exist in each list beside its items, and the memory the
//   page adds (proportional set size, pictures in view included).
// - Tab switches: a click on a tab to the frame that shows it; the first visit of the light and
//   private tabs after the first frame, then round the three tabs.
//
// Run a Release build: QT_QPA_PLATFORM=offscreen pelorand_messages_page_bench
// ("--first-frames": the first frames alone, each page dropped once it is painted, for
// profiling; "--first-visits": the first frames and the first visits of the other tabs alone)
#include "bench_measure.h"
#include "demo_data.h"
#include "demo_messages.h"
#include "forum_thread.h"
#include "navigation/mention_tab.h"
#include "network/app_http_client.h"
#include "network/request_interceptor.h"
#include "pages/message/messages_page.h"
#include "pages/message/messages_tab_bar.h"
#include "pages/message/private_messages_tab.h"
#include "services/media/image_loader.h"
#include "services/mention/mention_light_service.h"
#include "services/mention/mention_reply_service.h"
#include "services/private_message/private_message_list_service.h"
#include "stopwatch.h"
#include "support/fake_message_routes.h"
#include "support/signed_in_forum.h"
#include "utils/app_context.h"
#include "viewModels/message/private_message_list_view_model.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/mention/mention_list_section.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using OrderedJson = nlohmann::ordered_json;

namespace {

// Waits sleeping between events: the UI thread's CPU time is what this benchmark counts.
bool waitFor(const std::function<bool()>& done, int ms = 20'000)
{
    return benchMeasure::waitFor(done, ms, QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kItems = 500;
constexpr int kRuns = 10;
constexpr int kSwitches = 60;

using MessageForum = ForumThread<std::shared_ptr<FakeMessageState>>;

// The demo's items of a feed, repeated under new ids up to kItems, the first fifth new.
QList<FakeMessageState::FeedPage> onePageOf(const QList<FakeMessageState::FeedPage>& demo,
                                            qint64 firstId)
{
    QList<OrderedJson> kinds;
    for (const FakeMessageState::FeedPage& page : demo) {
        kinds.append(page.newList);
        kinds.append(page.hisList);
    }
    FakeMessageState::FeedPage page;
    for (int i = 0; i < kItems; ++i) {
        OrderedJson item = kinds.at(i % kinds.size());
        item["id"] = firstId + i;
        (i < kItems / 5 ? page.newList : page.hisList).append(std::move(item));
    }
    return {page};
}

// The demo's conversations, repeated under new ids up to kItems (the long one left out).
QList<FakeMessageState::Conversation> manyConversations(const FakeMessageState& demo)
{
    QList<FakeMessageState::Conversation> kinds;
    for (const FakeMessageState::Conversation& each : demo.conversations) {
        if (each.puid != demoLongConversationPuid) {
            kinds.append(each);
        }
    }
    QList<FakeMessageState::Conversation> all;
    for (int i = 0; i < kItems; ++i) {
        FakeMessageState::Conversation each = kinds.at(i % kinds.size());
        each.sid = 800000 + i;
        each.puid = 50000000 + i;
        each.failPageOnce = 0;
        all.append(std::move(each));
    }
    return all;
}

std::shared_ptr<FakeMessageState> serveMessages(FakeForumServer& server,
                                                const ForumEndpoints& endpoints)
{
    registerDemoData(server, endpoints.forumDomain);
    auto state = registerFakeMessageRoutes(server, endpoints);
    fillDemoMessages(*state, endpoints.forumDomain);
    state->replyPages = onePageOf(state->replyPages, 610000);
    state->lightPages = onePageOf(state->lightPages, 710000);
    state->conversations = manyConversations(*state);
    return state;
}

// Sends the forum's login cookie with every request, as a signed-in session does.
class LoginCookie final : public RequestInterceptor {
public:
    QCoro::Task<> onRequest(HttpRequest& request) override
    {
        request.headers.set("Cookie", "u=" + SignedInForum::loginCookie.toUtf8());
        co_return;
    }
};

struct Environment {
    std::unique_ptr<AppHttpClient> client;
    std::unique_ptr<ImageLoader> images;
    std::unique_ptr<MentionReplyService> replies;
    std::unique_ptr<MentionLightService> lights;
    std::unique_ptr<PrivateMessageListService> conversations;
    AppContext context;
    std::unique_ptr<QWidget> window;
};

// What one turn of the event loop does after an input event, then the paint of what changed.
void finishFrame(QWidget* page)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    benchMeasure::runDeferredDeletes();
    page->repaint();
}

MessagesPage* newPage(Environment& env)
{
    auto* page = new MessagesPage(env.context, MentionTab::reply, env.window.get());
    page->setGeometry(env.window->rect());
    page->show();
    return page;
}

bool allLoaded(MessagesPage& page)
{
    const MessagesPageViewModels& models = page.viewModels();
    return models.reply->newList().size() + models.reply->oldList().size() == kItems &&
           models.light->newList().size() + models.light->oldList().size() == kItems &&
           !models.reply->isLoading() && !models.light->isLoading() &&
           models.privateMessages->messageList() && !models.privateMessages->isLoading();
}

// Scrolls the private tab to its end until every conversation is in.
bool loadAllConversations(MessagesPage& page)
{
    page.setCurrentTab(MentionTab::privateMessage);
    PrivateMessageListViewModel& model = *page.viewModels().privateMessages;
    QScrollBar* bar = page.privateTab()->body()->scrollArea()->verticalScrollBar();
    for (int guard = 0; guard < 200 && !model.hasReachedEnd(); ++guard) {
        bar->setValue(bar->maximum());
        waitFor([&] { return !model.isLoading(); });
        benchMeasure::settle();
    }
    page.setCurrentTab(MentionTab::reply);
    benchMeasure::settle();
    return model.messageList() && model.messageList()->dataList.size() == kItems;
}

void waitForPictures(ImageLoader& images)
{
    waitFor([&] { return images.unfinishedLoadCount() == 0 && images.pendingLoadCount() == 0; },
            10'000);
    benchMeasure::settle();
}

void clickTab(MessagesTabBar& bar, MentionTab tab)
{
    const QPointF at = QRectF(bar.tabRect(int(tab))).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar.mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &release);
}

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed()
                                          : u"unknown"_s;
}

void report(const char* name, const Timing& timing, double target)
{
    for (const auto& [kind, times] :
         {std::pair{"wall", &timing.wallMs}, std::pair{"CPU", &timing.cpuMs}}) {
        const double slowest = benchMeasure::percentile(*times, 1.0);
        std::printf("%-34s %-4s median %7.2f ms  slowest %7.2f ms  (%3zu runs)  target < %.0f "
                    "ms: %s\n",
                    name, kind, benchMeasure::median(*times), slowest, times->size(), target,
                    slowest < target ? "met" : "MISSED");
    }
}

} // namespace

int main(int argc, char* argv[])
{
    benchMeasure::prepareApplication();
    QApplication app(argc, argv);
    benchMeasure::styleApplication(app);

    MessageForum forum(serveMessages);
    if (!forum.listening()) {
        std::fprintf(stderr, "the fake forum did not start\n");
        return 1;
    }
    Environment env;
    env.client = std::make_unique<AppHttpClient>(
        forum.endpoints(),
        std::vector<std::shared_ptr<RequestInterceptor>>{std::make_shared<LoginCookie>()});
    env.images = std::make_unique<ImageLoader>(forum.endpoints());
    env.replies = std::make_unique<MentionReplyService>(*env.client);
    env.lights = std::make_unique<MentionLightService>(*env.client);
    env.conversations = std::make_unique<PrivateMessageListService>(*env.client);
    env.context.provideValue<ImageLoader>(env.images.get(), u"ImageLoader"_s);
    env.context.provideValue<MentionReplyService>(env.replies.get(), u"MentionReplyService"_s);
    env.context.provideValue<MentionLightService>(env.lights.get(), u"MentionLightService"_s);
    env.context.provideValue<PrivateMessageListService>(env.conversations.get(),
                                                        u"PrivateMessageListService"_s);
    env.window = std::make_unique<QWidget>();
    env.window->resize(kWidth, kHeight);
    env.window->show();
    const bool firstFramesOnly = QCoreApplication::arguments().contains(u"--first-frames"_s);
    const bool firstVisitsOnly = QCoreApplication::arguments().contains(u"--first-visits"_s);

    // The reply feed's first page alone, from the forum and read on a worker: what the first
    // frame waits for at least.
    Timing pagesAlone;
    for (int run = 0; run < kRuns + 1; ++run) {
        bool done = false;
        const auto fetch = [&]() -> QCoro::Task<> {
            co_await env.replies->getList();
            done = true;
        };
        Timing each;
        const Stopwatch watch;
        QCoro::Task<> fetching = fetch();
        if (!waitFor([&] { return done; })) {
            std::fprintf(stderr, "the reply feed did not answer\n");
            return 1;
        }
        watch.stopInto(run == 0 ? each : pagesAlone);
    }

    // The first frame: the reply tab painted with its first cards.
    Timing firstFrames;
    Timing firstVisits;
    // The cards that exist in the tab right after its first visit, in the last run.
    qsizetype firstVisitCards[3] = {};
    const int firstFrameRuns = firstFramesOnly ? 4 * kRuns : kRuns;
    for (int run = 0; run < firstFrameRuns + 1; ++run) {
        Timing each;
        const Stopwatch watch;
        MessagesPage* page = newPage(env);
        LazyCardColumn* column = page->replySection()->body()->cardColumn();
        if (!waitFor([&] { return !column->cards().isEmpty(); })) {
            std::fprintf(stderr, "the reply tab showed no card\n");
            return 1;
        }
        page->repaint();
        watch.stopInto(run == 0 ? each : firstFrames);
        if (firstFramesOnly) {
            delete page;
            benchMeasure::settle();
            continue;
        }
        waitFor([&] { return allLoaded(*page); });
        waitForPictures(*env.images);
        // The first visit of the other two tabs, whose first pages came while they were hidden.
        for (const MentionTab tab : {MentionTab::light, MentionTab::privateMessage}) {
            const Stopwatch visit;
            clickTab(*page->tabBar(), tab);
            finishFrame(page);
            visit.stopInto(run == 0 ? each : firstVisits);
            firstVisitCards[int(tab)] = tab == MentionTab::light
                                            ? page->lightSection()->body()->cards().size()
                                            : page->privateTab()->body()->cards().size();
            waitFor([&] { return !page->tabBar()->isIndicatorSliding(); }, 2000);
            waitForPictures(*env.images);
        }
        delete page;
        benchMeasure::settle();
    }

    if (firstVisitsOnly) {
        std::printf("load average: %s\n", qPrintable(loadAverage()));
        report("tab switch, first visit", firstVisits, 16);
        return 0;
    }
    if (firstFramesOnly) {
        std::printf("load average: %s\n", qPrintable(loadAverage()));
        report("page built to first cards painted", firstFrames, 50);
        report("the reply feed's first page alone", pagesAlone, 50);
        return 0;
    }

    // Every feed in, the pictures in view with it.
    const qint64 before = benchMeasure::treePssKib();
    MessagesPage* page = newPage(env);
    if (!waitFor([&] { return allLoaded(*page); }) || !loadAllConversations(*page)) {
        std::fprintf(stderr, "the feeds did not load\n");
        return 1;
    }
    waitForPictures(*env.images);
    const qint64 after = benchMeasure::treePssKib();

    // Tab switches round the three tabs, each shown before.
    Timing switches;
    const MentionTab order[] = {MentionTab::light, MentionTab::privateMessage, MentionTab::reply};
    for (int run = 0; run < kSwitches + 3; ++run) {
        const MentionTab next = order[run % 3];
        Timing each;
        const Stopwatch watch;
        clickTab(*page->tabBar(), next);
        finishFrame(page);
        watch.stopInto(run < 3 ? each : switches);
        if (page->currentTab() != next) {
            std::fprintf(stderr, "the tab did not switch\n");
            return 1;
        }
        // The pill's slide ends before the next click.
        waitFor([&] { return !page->tabBar()->isIndicatorSliding(); }, 2000);
        waitForPictures(*env.images);
    }
    const qsizetype replyCards = page->replySection()->body()->cards().size();
    const qsizetype lightCards = page->lightSection()->body()->cards().size();
    const qsizetype privateCards = page->privateTab()->body()->cards().size();

    std::printf("load average: %s\n", qPrintable(loadAverage()));
    std::printf("Messages page at %d x %d: %d reply and %d light mentions, %d conversations\n",
                kWidth, kHeight, kItems, kItems, kItems);
    report("page built to first cards painted", firstFrames, 50);
    report("the reply feed's first page alone", pagesAlone, 50);
    report("tab switch, first visit", firstVisits, 16);
    std::printf("cards made by the first visit: light %lld, private %lld\n",
                static_cast<long long>(firstVisitCards[int(MentionTab::light)]),
                static_cast<long long>(firstVisitCards[int(MentionTab::privateMessage)]));
    report("tab switch, later", switches, 16);
    std::printf("cards that exist: reply %lld, light %lld, private %lld (of %d items each)\n",
                static_cast<long long>(replyCards), static_cast<long long>(lightCards),
                static_cast<long long>(privateCards), kItems);
    const double addedMib = double(after - before) / 1024;
    std::printf("memory the page adds with every item loaded: %.1f MiB (target < 30 MiB: %s)\n",
                addedMib, addedMib < 30 ? "met" : "MISSED");
    delete page;
    return 0;
}
