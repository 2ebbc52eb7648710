#include "services/thread/thread_detail_service.h"
#include "support/thread_page_builder.h"

#include <benchmark/benchmark.h>

namespace {

// A 20-reply thread page as the forum serves it: rendered posts and the page data, about
// 300 KB of UTF-8.
QByteArray twentyReplyPage()
{
    QByteArray page;
    for (int chars = 1000; page.size() < 300 * 1024; chars += 100) {
        page = ThreadPageBuilder(generateFakeThread(QStringLiteral("4567"), 20, chars))
                   .pageHtml(1)
                   .toUtf8();
    }
    return page;
}

// The page with HTML comments in its rendered body, as server-rendered pages carry them.
QByteArray commentedPage(int comments)
{
    QByteArray page = twentyReplyPage();
    const QByteArray body = "<div id=\"__next\">";
    QByteArray block;
    for (int i = 0; i < comments; ++i) {
        block += "<!-- " + QByteArray::number(i) + " -->";
    }
    return page.insert(page.indexOf(body) + body.size(), block);
}

void BM_ReadThreadPage(benchmark::State& state)
{
    const QByteArray body = commentedPage(int(state.range(0)));
    for (auto _ : state) {
        auto result = ThreadDetailService::readThreadPage(QString::fromUtf8(body), 1);
        if (!result.isSuccess() || result.data().replies.size() != 20) {
            state.SkipWithError("the page did not read");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["page_kb"] = double(body.size()) / 1024.0;
}
BENCHMARK(BM_ReadThreadPage)
    ->ArgName("comments")
    ->Arg(300)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond);

} // namespace
