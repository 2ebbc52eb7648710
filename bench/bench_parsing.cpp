#include "models/model_parsing.h"
#include "models/vote/vote.h"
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

// A poll answer with this many text options.
QByteArray pollJson(int options)
{
    Json list = Json::array();
    for (int sort = 1; sort <= options; ++sort) {
        list.push_back({{"sort", sort},
                        {"content", "候选名字 " + std::to_string(sort)},
                        {"optionVoteCount", sort % 97},
                        {"attachment", "null"}});
    }
    Json data = {{"title", "从三千个候选名字里选出新吉祥物的名字"},
                 {"userOptionLimit", 5},
                 {"userCount", 1234},
                 {"voteCount", 150'000},
                 {"canVote", true},
                 {"voteDetailList", list},
                 {"userVoteRecordList", nullptr},
                 {"endTimeStr", "2099-01-01 00:00:00"},
                 {"end", false},
                 {"votingType", 0}};
    return json::dump(Json{{"code", 200}, {"msg", "success"}, {"data", data}});
}

void BM_ParseVote(benchmark::State& state)
{
    const QByteArray document = pollJson(int(state.range(0)));
    for (auto _ : state) {
        const Json parsed = json::parse(document);
        benchmark::DoNotOptimize(Vote::fromJson(json::member(parsed, "data")));
    }
    state.SetBytesProcessed(state.iterations() * document.size());
    state.counters["document_kb"] = double(document.size()) / 1024.0;
}
BENCHMARK(BM_ParseVote)->Arg(3'000)->Arg(30'000)->Unit(benchmark::kMillisecond);

// One object with many keys, as a hostile answer may send.
void BM_ParseWideObject(benchmark::State& state)
{
    QByteArray document = "{";
    for (int i = 0; i < state.range(0); ++i) {
        document += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":0";
    }
    document += '}';
    for (auto _ : state) {
        benchmark::DoNotOptimize(json::parse(document));
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(BM_ParseWideObject)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
