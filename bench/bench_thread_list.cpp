/*
 * Times building, showing and laying out a TitleListPageBody over 30 rows made in memory. The stub
 * service feeds a ThreadListViewModel, which is loaded and checked once before the timed loop.
 * Each iteration then builds a new body from that same model and destroys it with the timer
 * paused, so teardown stays out of the figure.
 */
#include "bench_application.h"
#include "network/app_http_client.h"
#include "network/forum_endpoints.h"
#include "network/request_interceptor.h"
#include "services/thread/thread_list_service.h"
#include "viewModels/list/thread_list_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "widgets/thread/title_list_page_body.h"

#include <QEvent>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Answers one page of 30 rows at once: pinned, video, vote, GIF and spoiler rows among them.
class StaticThreadListService final : public ThreadListService {
public:
    using ThreadListService::ThreadListService;

    QCoro::Task<NormalThreadList> getNormalThreads(QUrl) override
    {
        NormalThreadList page;
        page.hasNextPage = true;
        // These 28 rows and the two pinned ones make the 30 that the benchmark checks for; a
        // change to either count must change that check too, or the run is skipped.
        for (int i = 0; i < 28; ++i) {
            page.threads.append(row(i));
        }
        co_return page;
    }

    QCoro::Task<QList<SingleThreadTitle>> getPinnedThreads() override
    {
        // Indexes 100 and 101 lie outside 0 to 27, so the pinned tids differ from those of the
        // normal rows.
        SingleThreadTitle first = row(100);
        first.isPinned = true;
        SingleThreadTitle second = row(101);
        second.isPinned = true;
        co_return QList<SingleThreadTitle>{first, second};
    }

private:
    // Everything derives from the index, so each run gets the same rows, and the remainders
    // overlap: row 7 is both GIF (7 % 5 = 2) and video (7 % 6 = 1), row 10 has the long name and
    // is a vote.
    static SingleThreadTitle row(int i)
    {
        static const QStringList titles{
            QStringLiteral("这周末的演出有人一起去吗？想找几个同好拼车，顺便交流一下观后感"),
            QStringLiteral("[剧透]第二季结局到底是什么意思，看完整个人都不好了"),
            QStringLiteral("新人报道，请多关照"),
            QStringLiteral("【整理】本月所有场次的卡司表和购票链接，持续更新中，欢迎补充"),
            QStringLiteral("求助：第一次去大剧院，座位怎么选比较好")};
        SingleThreadTitle title;
        title.tid = 880000 + i;
        title.title = titles.at(i % titles.size());
        title.userName = i % 7 == 3 ? QStringLiteral("一位名字特别长的老观众今天也在认真看戏")
                                    : QStringLiteral("观众%1").arg(i);
        title.time = QStringLiteral("%1小时前").arg(i + 1);
        title.recommends = i * 3;
        title.replys = i * 11;
        title.puid = 1000 + i;
        title.isGif = i % 5 == 2 ? 1 : 0;
        if (i % 6 == 1) {
            title.threadType = QStringLiteral("video");
        } else if (i % 6 == 4) {
            title.threadType = QStringLiteral("vote");
        }
        return title;
    }
};

void BM_BuildThreadListBody(benchmark::State& state)
{
    ensureBenchApplication();
    AppHttpClient client(ForumEndpoints::production(),
                         std::vector<std::shared_ptr<RequestInterceptor>>());
    StaticThreadListService service(client);
    ThreadListViewModel model(service);
    auto loading = model.refresh(); // answers at once
    if (!loading.isReady() || model.threads().size() != 30) {
        state.SkipWithError("the rows did not load");
        return;
    }
    CurrentUserIdentityController identity;
    QWidget window;
    window.resize(1000, 800);
    window.show();
    for (auto _ : state) {
        auto body = std::make_unique<TitleListPageBody>(model, identity, &window);
        body->resize(window.size());
        body->show();
        // No event loop runs here, so posted layout requests are delivered by hand to count within
        // the timed part.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(body->cards().size());
        state.PauseTiming();
        body.reset();
        // Objects released with deleteLater would otherwise pile up from one iteration to the
        // next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildThreadListBody)->Unit(benchmark::kMillisecond);

} // namespace
