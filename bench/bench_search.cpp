#include "models/search/search_results.h"
#include "services/search/thread_search_service.h"
#include "support/fake_thread_list_routes.h"

#include <benchmark/benchmark.h>

namespace {

// A result page of ten hits with highlighted titles, excerpts and badges, as the search page
// serves it.
QString searchPage()
{
    FakeThreadListState state;
    for (int i = 0; i < 30; ++i) {
        FakeThreadListState::SearchHit hit;
        hit.tid = QString::number(7000 + i);
        hit.title = QStringLiteral("雨夜的第 %1 场演出：返场与谢幕的全部细节").arg(i);
        hit.content = QStringLiteral("雨夜的灯光、舞台和观众。").repeated(20);
        hit.username = QStringLiteral("观众") + QString::number(i);
        hit.puid = QString::number(20000 + i);
        hit.replies = 10 + i;
        hit.lights = i;
        hit.recommends = 2 * i;
        hit.addtime = 1765000000 + i * 3600;
        hit.lastPostTime = hit.addtime + 60;
        hit.addTimeDisplay = QStringLiteral("3小时前");
        hit.badges = {{{"name", "精华"}, {"color", "#ff6600"}}};
        state.searchHits.append(hit);
    }
    return fakeSearchPageHtml(state, QStringLiteral("雨夜"), QStringLiteral("general"), 1);
}

void BM_ReadSearchPage(benchmark::State& state)
{
    const QString page = searchPage();
    for (auto _ : state) {
        const SearchResults results =
            SearchResults::fromJson(ThreadSearchService::extractWindowDataMap(page));
        if (results.searchRes.data.size() != 10) {
            state.SkipWithError("the page did not read");
            break;
        }
        benchmark::DoNotOptimize(results);
    }
    state.SetBytesProcessed(state.iterations() * page.toUtf8().size());
    state.counters["page_kb"] = double(page.toUtf8().size()) / 1024.0;
}
BENCHMARK(BM_ReadSearchPage)->Unit(benchmark::kMillisecond);

} // namespace
