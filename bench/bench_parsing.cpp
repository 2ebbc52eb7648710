#include "models/model_parsing.h"
#include "utils/json.h"

#include <benchmark/benchmark.h>

namespace {

// A thread page sized document: twenty floors with authors, Chinese HTML and counters,
// repeated until it reaches about 300 KB.
QByteArray threadPageJson()
{
    Json floors = Json::array();
    int pid = 1000;
    while (json::dump(floors).size() < 300'000) {
        Json floor = Json::object();
        floor["pid"] = std::to_string(pid++);
        floor["author"] = {{"puid", 12345678},
                           {"puname", "剧场老观众"},
                           {"euid", "1234567890123"},
                           {"header", "https://img.vizu.com/avatar/a.png"}};
        floor["content"] = "<p>今天的演出非常精彩，第二幕的灯光设计尤其出色。<img "
                           "src=\"https://img.vizu.com/p/1.jpg\" width=\"640\" height=\"480\"></p>";
        floor["lightCount"] = "12";
        floor["createdAt"] = 1700000000000LL;
        floor["isHidden"] = 0;
        floor["score"] = 4.5;
        floors.push_back(std::move(floor));
    }
    Json page = {{"props", {{"pageProps", {{"detail", {{"replies", floors}}}}}}}};
    return json::dump(page);
}

void BM_ParseThreadJson(benchmark::State& state)
{
    const QByteArray document = threadPageJson();
    for (auto _ : state) {
        const Json parsed = json::parse(document);
        qint64 sum = 0;
        for (const Json& floor : parsed["props"]["pageProps"]["detail"]["replies"]) {
            sum += model_parsing::parseInt(json::member(floor, "lightCount"));
            benchmark::DoNotOptimize(model_parsing::parseString(json::member(floor, "content")));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * document.size());
    state.counters["document_kb"] = double(document.size()) / 1024.0;
}
BENCHMARK(BM_ParseThreadJson)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
