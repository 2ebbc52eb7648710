// The signed-in user's corner on the UI thread, against the fake forum in this process: a badge
// refresh whose two requests are each held 100 ms (they run at once, and cost the UI thread
// little), a count change that repaints the two messages icons without laying out what holds
// them, the first frame of the "me" page, and the followers page with 500 reminders (its first
// frame once they arrive, its scroll steps, and how few cards exist). Run a Release build
// offscreen: QT_QPA_PLATFORM=offscreen pelorand_me_bench.
#include "auth/auth_cookie_entry.h"
#include "auth/auth_session_manager.h"
#include "auth/current_user_identity_resolver.h"
#include "network/app_http_client.h"
#include "pages/user/follower_list_page.h"
#include "pages/user/follower_list_view.h"
#include "pages/user/me_page.h"
#include "platform/in_memory_secure_store.h"
#include "services/message/message_follower_list_service.h"
#include "services/message/unread_message_schema_service.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "services/thread/thread_gift_service.h"
#include "support/fake_follower_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_gift_routes.h"
#include "support/fake_session_routes.h"
#include "support/fake_user_routes.h"
#include "support/thread_cpu_time.h"
#include "theme/app_theme.h"
#include "theme/theme_applier.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/reply_page_locator_cache_store.h"
#include "utils/app_context.h"
#include "utils/clock.h"
#include "viewModels/message/unread_message_badge_view_model.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "viewModels/user/message_follower_list_view_model.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/navigation/messages_nav_badge_icon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

void report(const char* name, std::vector<double> times, const char* unit = "ms")
{
    std::sort(times.begin(), times.end());
    const double p95 = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    std::printf("%-44s median %7.2f %s  p95 %7.2f %s  max %7.2f %s  (%zu runs)\n", name,
                times[times.size() / 2], unit, p95, unit, times.back(), unit, times.size());
}

void settle()
{
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Counts the layout requests a widget receives.
class LayoutRequests final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        count += event->type() == QEvent::LayoutRequest ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The program's own style, whose style sheet draws (among others) the thin scroll bars.
    applyAppTheme(
        app, std::make_shared<const AppTheme>(buildAppTheme(AppThemeInput(), Brightness::light)));
    FakeForumServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "the fake forum did not start\n");
        return 1;
    }
    const ForumEndpoints endpoints = FakeForumFixture::endpointsFor(server);
    FakeSessionRoutes::install(server, endpoints);
    registerFakeUserRoutes(server, endpoints);
    registerFakeGiftRoutes(server, endpoints.forumDomain);
    const auto followers = registerFakeFollowerRoutes(server, endpoints);
    followers->addReminders(1, 500, endpoints.forumDomain);
    followers->newCount = 40;
    followers->pageSize = 500;

    AuthSessionManager session(endpoints, std::make_shared<InMemorySecureStore>());
    const std::unique_ptr<AppHttpClient> client = AppHttpClient::withAuth(endpoints, &session);
    AuthCookieEntry cookie;
    cookie.name = QStringLiteral("u");
    cookie.value = QStringLiteral("24681357|x");
    cookie.domain = endpoints.forumDomain;
    QCoro::waitFor(session.saveLoginCookieEntries({cookie}));
    CurrentUserIdentityResolver resolver;
    CurrentUserIdentityController identity;
    identity.update(&session, nullptr, &resolver);

    InMemoryPreferencesStore preferences;
    SystemClock clock;
    ReplyPageLocatorCacheService cache(std::make_unique<ReplyPageLocatorCacheStore>(preferences),
                                       clock, ReplyPageLocatorCacheService::defaultSaveDelay);
    AppSettingsViewModel settings(cache, client->apiConfig(), preferences);
    QCoro::waitFor(settings.updateUnreadMessageBadgeRefreshIntervalSeconds(0));
    UnreadMessageSchemaService schema(*client);
    UnreadMessageBadgeViewModel badges;
    badges.update(identity, schema, settings);
    QTest::qWait(300);

    // A refresh with both answers held 100 ms.
    const QByteArray schemaBody =
        R"({"status":200,"result":{"schema_list":[{"msg_type":1,"unread_count":12}]}})";
    const QByteArray reddotBody =
        R"({"code":1,"data":{"euid":1,"userInfo":{"username":"a","header":"h"},"simpleReddots":[]}})";
    std::vector<double> refreshWall;
    std::vector<double> refreshCpu;
    for (int i = 0; i < 20; ++i) {
        server.queueResponses("GET", endpoints.gamesApiHost, {},
                              FakeHttpResponse::json(schemaBody).setDelay(100));
        server.queueResponses("GET", endpoints.userSpaceHost, {},
                              FakeHttpResponse::json(reddotBody).setDelay(100));
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs();
        QCoro::waitFor(badges.refresh());
        refreshCpu.push_back(threadCpuMs() - cpu);
        refreshWall.push_back(double(wall.nsecsElapsed()) / 1e6);
    }

    // A count change on the two icons of a destination.
    QWidget holder;
    auto* row = new QHBoxLayout(&holder);
    auto* plain = new MessagesNavBadgeIcon(false, {});
    auto* selected = new MessagesNavBadgeIcon(true, {});
    row->addWidget(plain);
    row->addWidget(selected);
    holder.show();
    if (!QTest::qWaitForWindowExposed(&holder)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    settle();
    LayoutRequests layouts;
    holder.installEventFilter(&layouts);
    std::vector<double> countChanges;
    for (int i = 0; i < 100; ++i) {
        const QList<UnreadMessageBadgeEntry> entries{{UnreadMessageBadgeKind::privateMessage, 2},
                                                     {UnreadMessageBadgeKind::light, 10 + i}};
        const double cpu = threadCpuMs();
        plain->setBadges(entries);
        selected->setBadges(entries);
        plain->repaint();
        selected->repaint();
        countChanges.push_back(threadCpuMs() - cpu);
    }
    settle();

    AppContext context;
    context.provideNotifying(&identity, QStringLiteral("CurrentUserIdentityController"));
    context.provideNotifying(&badges, QStringLiteral("UnreadMessageBadgeViewModel"));
    ThreadGiftService gifts(*client);
    context.provideValue(&gifts, QStringLiteral("ThreadGiftService"));
    MessageFollowerListService followerService(*client);
    context.provideValue(&followerService, QStringLiteral("MessageFollowerListService"));

    // The "me" page's first frame.
    std::vector<double> meFrames;
    std::vector<double> meFramesCpu;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs();
        auto page = std::make_unique<MePage>(context);
        page->resize(1280, 900);
        page->show();
        page->repaint();
        meFramesCpu.push_back(threadCpuMs() - cpu);
        meFrames.push_back(double(wall.nsecsElapsed()) / 1e6);
        page.reset();
        settle();
    }

    // The followers page with 500 reminders.
    std::vector<double> followerFrames;
    std::vector<double> followerFramesCpu;
    std::vector<double> scrollSteps;
    std::vector<double> scrollStepsCpu;
    std::vector<double> fullRepaintStepsCpu;
    std::vector<double> transparentStepsCpu;
    qsizetype cards = 0;
    qsizetype rows = 0;
    for (int i = 0; i < 5; ++i) {
        auto page = std::make_unique<FollowerListPage>(context);
        page->resize(1280, 900);
        page->show();
        MessageFollowerListViewModel* model = page->listView()->viewModel();
        if (!QTest::qWaitFor([model] { return model->hasLoadedOnce() && !model->isBusy(); },
                             10000)) {
            std::fprintf(stderr, "the followers did not load\n");
            return 1;
        }
        // The answer arrived on the last turn; its cards are laid out and painted now.
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs();
        settle();
        page->repaint();
        followerFramesCpu.push_back(threadCpuMs() - cpu);
        followerFrames.push_back(double(wall.nsecsElapsed()) / 1e6);
        QScrollBar* bar = page->listView()->body()->scrollArea()->verticalScrollBar();
        for (int step = 0; step < 60; ++step) {
            // A step and the frame it causes: offscreen, the window paints what became dirty
            // when its update request is handled.
            QElapsedTimer scroll;
            scroll.start();
            const double stepCpu = threadCpuMs();
            bar->setValue(bar->value() + 120);
            settle();
            scrollStepsCpu.push_back(threadCpuMs() - stepCpu);
            scrollSteps.push_back(double(scroll.nsecsElapsed()) / 1e6);
        }
        for (int step = 0; step < 60; ++step) {
            // The same step with the whole page painted again, as after a change of theme.
            const double stepCpu = threadCpuMs();
            bar->setValue(bar->value() - 120);
            settle();
            page->repaint();
            fullRepaintStepsCpu.push_back(threadCpuMs() - stepCpu);
        }
        // For comparison, the same steps with a transparent viewport, which cannot move its
        // pixels: every step paints all that is in view.
        page->listView()->body()->scrollArea()->viewport()->setAutoFillBackground(false);
        for (int step = 0; step < 60; ++step) {
            const double stepCpu = threadCpuMs();
            bar->setValue(bar->value() + 120);
            settle();
            transparentStepsCpu.push_back(threadCpuMs() - stepCpu);
        }
        cards = page->listView()->body()->cards().size();
        rows = page->listView()->body()->rowCount();
        page.reset();
        settle();
    }

    report("badge refresh, answers held 100 ms (wall)", refreshWall);
    report("badge refresh (UI-thread CPU)", refreshCpu);
    report("count change, two icons repainted (CPU)", countChanges);
    std::printf("layout requests of the icons' holder: %d for 100 changes\n", layouts.count);
    // Wall times include waiting for a core on a busy machine; the CPU times do not.
    report("me page first frame", meFrames);
    report("me page first frame (UI-thread CPU)", meFramesCpu);
    report("followers page, 500 reminders, frame", followerFrames);
    report("followers page frame (UI-thread CPU)", followerFramesCpu);
    report("followers page scroll step", scrollSteps);
    report("followers page scroll step (UI-thread CPU)", scrollStepsCpu);
    report("step with the whole page repainted (CPU)", fullRepaintStepsCpu);
    report("step, transparent viewport (CPU)", transparentStepsCpu);
    std::printf("follower cards that exist: %lld of %lld rows\n", static_cast<long long>(cards),
                static_cast<long long>(rows));
    return 0;
}
