#include "utils/html/html_parser.h"

#include <benchmark/benchmark.h>

namespace {

// A long post: paragraphs of Chinese text with styled spans, links, line
// breaks, images and quotes, repeated to about 100 KB of UTF-8.
QString postHtml()
{
    QString html;
    for (int floor = 1; html.toUtf8().size() < 100 * 1024; ++floor) {
        const QString n = QString::number(floor);
        html += QString::fromUtf8(
                    "<p style=\"color: #333; font-size: 14px\">第%1段：今天的演出非常精彩，"
                    "第二幕的灯光设计尤其出色。<br><span style=\"color: red\">重点</span>"
                    " &amp; 细节，<a href=\"https://forum.example/t/%1?page=2&amp;x=1\">"
                    "原帖链接</a></p>\n"
                    "<p><img src=\"https://img.example/p/%1.jpg\" width=\"640\" height=\"480\" "
                    "alt=\"剧照\"><br>Some English words in between, &quot;quoted&quot;.</p>\n"
                    "<blockquote><p>引用 <b>老观众</b> 的发言：<span style=\"font-weight: "
                    "bold\">这段话写得很好</span>，值得一读。</p></blockquote>\n")
                    .arg(n);
    }
    return html;
}

void BM_ParseHtmlFragment(benchmark::State& state)
{
    const QString html = postHtml();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseHtmlFragment(html));
    }
    state.SetBytesProcessed(state.iterations() * html.toUtf8().size());
}
BENCHMARK(BM_ParseHtmlFragment)->Unit(benchmark::kMicrosecond);

// The same post behind a table, which only the full gumbo-based parser handles.
void BM_ParseHtmlFragmentWithGumbo(benchmark::State& state)
{
    const QString html = QStringLiteral("<table><tr><td>x</td></tr></table>") + postHtml();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseHtmlFragment(html));
    }
    state.SetBytesProcessed(state.iterations() * html.toUtf8().size());
}
BENCHMARK(BM_ParseHtmlFragmentWithGumbo)->Unit(benchmark::kMicrosecond);

// Hostile documents of 40,000 nested elements: plain divs (0), divs behind an attribute whose
// quote sits inside an unquoted value (1), divs behind a comment ended by "--!>" (2), and
// elements whose end tags the parser ignores (3).
void BM_ParseDeeplyNestedDocument(benchmark::State& state)
{
    const QString divs = QStringLiteral("<div>").repeated(40'000) + QStringLiteral("x-->");
    const QString documents[] = {
        divs,
        QStringLiteral("<p a= b=\">") + divs,
        QStringLiteral("<!-- --!>") + divs,
        QStringLiteral("<dice><div></dice>").repeated(20'000),
    };
    const QString& html = documents[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseHtmlDocument(html));
    }
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(BM_ParseDeeplyNestedDocument)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_SerializeHtml(benchmark::State& state)
{
    const QString html = postHtml();
    const auto root = parseHtmlFragment(html);
    for (auto _ : state) {
        benchmark::DoNotOptimize(root->innerHtml());
    }
    state.SetBytesProcessed(state.iterations() * html.toUtf8().size());
}
BENCHMARK(BM_SerializeHtml)->Unit(benchmark::kMicrosecond);

} // namespace
