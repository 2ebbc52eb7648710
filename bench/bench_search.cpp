/*
 * Times two things: reading a search result page from HTML into results, and showing results in a
 * live window. The first benchmark builds one page and parses it repeatedly. The others hand
 * ready-made results to a service that answers without the network, then let the view model and
 * the results body show them while an event filter and a zero-interval timer share one clock and
 * one set of figures. Those figures are reported as counters, apart from the benchmark's own time,
 * which also covers building and closing the window.
 */
#include "bench_application.h"
#include "models/search/search_results.h"
#include "network/app_http_client.h"
#include "network/forum_endpoints.h"
#include "network/request_interceptor.h"
#include "services/search/thread_search_service.h"
#include "support/fake_thread_list_routes.h"
#include "viewModels/list/thread_search_view_model.h"
#include "widgets/thread/thread_search_result_card.h"
#include "widgets/thread/thread_search_results_body.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A result page of ten hits with highlighted titles, excerpts and badges, as the search page
// serves it.
QString searchPage()
{
    FakeThreadListState state;
    // More hits than one page holds: only page 1 is rendered, and BM_ReadSearchPage requires
    // exactly ten hits in it.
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
        // A page that fails to parse would be fast and look like a good result, so a wrong hit
        // count ends the benchmark with an error.
        if (results.searchRes.data.size() != 10) {
            state.SkipWithError("the page did not read");
            break;
        }
        benchmark::DoNotOptimize(results);
    }
    // Counted in UTF-8 bytes, since QString's own size counts UTF-16 units and a Chinese character
    // is one unit but three bytes.
    state.SetBytesProcessed(state.iterations() * page.toUtf8().size());
    state.counters["page_kb"] = double(page.toUtf8().size()) / 1024.0;
}
BENCHMARK(BM_ReadSearchPage)->Unit(benchmark::kMillisecond);

// Hits as the search page sends them: highlight markup in titles and excerpts, badges.
SearchResults resultsWith(QList<SingleResult> hits)
{
    SearchResults results;
    results.query.q = QStringLiteral("雨夜");
    results.query.pageText = QStringLiteral("1");
    // The count has to be read before the list is moved from below.
    results.searchRes.count = hits.size();
    results.searchRes.totalPage = 1;
    results.searchRes.data = std::move(hits);
    return results;
}

SingleResult plainHit(int i)
{
    SingleResult hit;
    hit.id = QString::number(7000 + i);
    hit.title = QStringLiteral("<em>雨夜</em>的第 %1 场演出：返场与谢幕的全部细节").arg(i);
    hit.content = QStringLiteral("<em>雨夜</em>的灯光、舞台和观众。<br>").repeated(8);
    hit.username = QStringLiteral("观众") + QString::number(i);
    hit.repliesText = QString::number(10 + i);
    hit.lightsText = QString::number(i);
    hit.recNum = QString::number(2 * i);
    hit.addtime = QString::number(1765000000 + i * 3600);
    hit.addTimeDisplay = QStringLiteral("3小时前");
    hit.fid = QStringLiteral("788");
    hit.forumName = QStringLiteral("剧场");
    hit.badge = QList<ResultBadge>{{QStringLiteral("精华"), QStringLiteral("#ff6600")}};
    return hit;
}

// One hit with a 1 MB excerpt and a title inside 100,000 nested <b>.
SingleResult hostileHit()
{
    SingleResult hit = plainHit(0);
    hit.title = QStringLiteral("<b>").repeated(100000) + QStringLiteral("标题") +
                QStringLiteral("</b>").repeated(100000);
    // The repeated text is 6 UTF-16 units, so 174,762 repeats give 1,048,572 units; in UTF-8 that
    // is 16 bytes a repeat, about 2.8 million bytes.
    hit.content = QStringLiteral("雨夜的灯光 ").repeated(1024 * 1024 / 6);
    return hit;
}

// A search that answers at once with the given results.
class StaticSearchService final : public ThreadSearchService {
public:
    StaticSearchService(AppHttpClient& client, SearchResults results)
        : ThreadSearchService(client)
        , m_results(std::move(results))
    {}

    // Ignores the query, page and sort, and never suspends. The stored results stay in the
    // service, so a second search gets the same answer.
    QCoro::Task<Result<SearchResults>> searchThreads(QString, int, ThreadSearchSort) override
    {
        co_return Result<SearchResults>::success(m_results);
    }

private:
    SearchResults m_results;
};

// What the reader sees when a shown results body gets the hits: when the first card is
// painted, and the longest time the event loop did not turn, from handing over the hits until
// the list has been scrolled to its end a viewport at a time.
struct UiFigures {
    // Negative until a card is painted; the event filter and the ticker both test for that.
    double firstPaintMs = -1;
    double longestStallMs = 0;
    double endMs = 0;
};

// Installed on the application, so it sees the events of every widget and needs no card to exist
// yet. It keeps references, so the clock and the figures must outlive it.
class FirstCardPaint final : public QObject {
public:
    FirstCardPaint(const QElapsedTimer& clock, UiFigures& figures)
        : m_clock(clock)
        , m_figures(figures)
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_figures.firstPaintMs < 0 &&
            qobject_cast<ThreadSearchResultCard*>(watched)) {
            // Taken as the paint event is delivered, before the card draws itself. The check for a
            // negative value keeps later paints from overwriting it.
            m_figures.firstPaintMs = double(m_clock.nsecsElapsed()) / 1e6;
        }
        return false;
    }

private:
    const QElapsedTimer& m_clock;
    UiFigures& m_figures;
};

// Runs one complete showing in its own event loop. The window is declared after the model and the
// service, so it and the body inside it are destroyed before the model they use.
UiFigures showHits(const SearchResults& results)
{
    AppHttpClient client(ForumEndpoints::production(),
                         std::vector<std::shared_ptr<RequestInterceptor>>());
    StaticSearchService service(client, results);
    ThreadSearchViewModel model(service);
    QWidget window;
    window.resize(1000, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new ThreadSearchResultsBody(model, &window);
    layout->addWidget(body);
    window.show();
    // Lets the empty window show itself first, so that this work is not counted against the hits.
    QCoreApplication::processEvents();

    UiFigures figures;
    QElapsedTimer clock;
    FirstCardPaint watcher(clock, figures);
    qApp->installEventFilter(&watcher);
    QEventLoop loop;
    QTimer ticker;
    // A zero interval fires once per turn of the loop, after the pending events, so the gap
    // between two ticks is how long the loop was held up.
    ticker.setInterval(0);
    qint64 lastTick = 0;
    int stillTicks = 0;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        // With ticks at 5, 9 and 49 ms the longest stall is 40 ms. The first gap runs from the
        // clock's start, so it includes submitting the search.
        figures.longestStallMs = std::max(figures.longestStallMs, double(now - lastTick) / 1e6);
        lastTick = now;
        if (figures.firstPaintMs < 0) {
            return;
        }
        QScrollBar* bar = body->scrollArea()->verticalScrollBar();
        if (bar->value() < bar->maximum()) {
            // The bar clamps to its maximum: with a maximum of 2000 and a viewport of 800 it stops
            // at 800, 1600 and 2000. The work a step causes falls into the next gap.
            bar->setValue(bar->value() + body->scrollArea()->viewport()->height());
            stillTicks = 0;
            return;
        }
        // The maximum can grow as cards are laid out, so the end counts only on the fourth tick in
        // a row that finds the bar there; a further scroll starts the count again.
        if (++stillTicks > 3) {
            figures.endMs = double(now) / 1e6;
            loop.quit();
        }
    });
    // Submitted from inside the running loop. The clock starts before the ticker and the search,
    // because both the ticks and the paint filter read it.
    QTimer::singleShot(0, &loop, [&] {
        clock.start();
        ticker.start();
        model.submitSearch(results.query.q); // answers at once
    });
    loop.exec();
    qApp->removeEventFilter(&watcher);
    return figures;
}

void reportUi(benchmark::State& state, const SearchResults& results)
{
    // Widgets need the application object, so this must come before the first showHits.
    ensureBenchApplication();
    UiFigures figures;
    for (auto _ : state) {
        figures = showHits(results);
    }
    state.counters["first_paint_ms"] = figures.firstPaintMs;
    state.counters["longest_stall_ms"] = figures.longestStallMs;
    state.counters["scrolled_to_end_ms"] = figures.endMs;
}

void BM_ShowTwoThousandHits(benchmark::State& state)
{
    QList<SingleResult> hits;
    for (int i = 0; i < 2000; ++i) {
        hits.append(plainHit(i));
    }
    reportUi(state, resultsWith(std::move(hits)));
}
// Fixed at one iteration, as the counters keep only the last showing and the library would
// otherwise choose the number of repeats itself.
BENCHMARK(BM_ShowTwoThousandHits)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ShowHostileHit(benchmark::State& state)
{
    reportUi(state, resultsWith({hostileHit()}));
}
BENCHMARK(BM_ShowHostileHit)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
