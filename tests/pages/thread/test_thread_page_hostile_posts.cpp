#include "pages/thread/thread_page.h"
#include "pages/thread/thread_page_body.h"
#include "support/fake_forum_server.h"
#include "support/fake_http_response.h"
#include "support/hostile_post_html.h"
#include "support/thread_cpu_time.h"
#include "support/thread_page_builder.h"
#include "support/ui/app_router_harness.h"
#include "support/ui/event_loop_stall_probe.h"
#include "viewModels/thread/thread_detail_view_model.h"
#include "widgets/post/html_card_link_widget.h"
#include "widgets/post/pelorand_details_widget.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/post/rich_text_block.h"
#include "widgets/thread/reply_floor.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// In the UI thread's CPU time, so a busy machine does not lengthen them. Generous: only a page
// that freezes the window breaks them, even in a sanitizer build. The program's own budget is
// far lower (a frame for the longest stretch).
constexpr qint64 kLongestStretchMs = 4'000;
constexpr qint64 kBackMs = 4'000;
constexpr int kShowMs = 60'000;

enum class Shape { longWord, dice, details, cardTitle, tables, strayParagraphEnds };

struct HostileThread {
    QString tid;
    QString mainHtml;
    QString replyHtml;
};

HostileThread hostileThread(Shape shape)
{
    switch (shape) {
    case Shape::longWord:
        return {u"7101"_s, hostilePostHtml::longArticle(5'000'000),
                hostilePostHtml::unbrokenWord(1'000'000)};
    case Shape::dice:
        return {u"7102"_s, hostilePostHtml::diceWithResults(100'000), u"<p>回复</p>"_s};
    case Shape::details:
        return {u"7103"_s, hostilePostHtml::nestedDetails(10'000), u"<p>回复</p>"_s};
    case Shape::cardTitle:
        return {u"7104"_s, hostilePostHtml::longCardTitle(5'000), u"<p>回复</p>"_s};
    case Shape::tables:
        return {u"7105"_s, hostilePostHtml::nestedTables(100'000), u"<p>回复</p>"_s};
    case Shape::strayParagraphEnds:
        return {u"7106"_s, hostilePostHtml::strayParagraphEnds(300'000), u"<p>回复</p>"_s};
    }
    return {};
}

FakeThread fakeThread(const HostileThread& hostile)
{
    FakeThread thread;
    thread.tid = hostile.tid;
    thread.title = u"压力测试 "_s + hostile.tid;
    thread.author = {u"10250001"_s, u"1025000100001"_s, u"楼主"_s, QString()};
    thread.content = hostile.mainHtml;
    FakeThreadReply reply;
    reply.pid = hostile.tid + u"001"_s;
    reply.author = {u"10250002"_s, u"1025000100002"_s, u"回复者"_s, QString()};
    reply.content = hostile.replyHtml;
    thread.replies.append(reply);
    return thread;
}

} // namespace

// Posts made to stall the renderer, through the real thread page: the page shows them, the
// event loop never stops for long, the reader can scroll to the end and the back button
// answers at once.
class TestThreadPageHostilePosts final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QList<ThreadPageBuilder> threads;
        for (const Shape shape : {Shape::longWord, Shape::dice, Shape::details, Shape::cardTitle,
                                  Shape::tables, Shape::strayParagraphEnds}) {
            threads.append(ThreadPageBuilder(fakeThread(hostileThread(shape))));
        }
        const QString host = webTestEndpoints().forumWebHost;
        registerThreadRoutes(webTestForum(), host, threads);
        // The fake forum answers in this thread: a page of many megabytes made on request
        // would count as the program's own stretch. Each first page is made here, once.
        for (const ThreadPageBuilder& thread : threads) {
            webTestForum().setResponse("GET", host, u"/"_s + thread.thread().tid + u".html"_s,
                                       FakeHttpResponse::html(thread.pageHtml(1)));
        }
    }

    void showsWithoutFreezing_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("5 MB post and a 1,000,000-letter word") << int(Shape::longWord);
        QTest::newRow("dice with 100,000 results") << int(Shape::dice);
        QTest::newRow("details nested 10,000 deep") << int(Shape::details);
        QTest::newRow("card title of 5,000 characters") << int(Shape::cardTitle);
        QTest::newRow("tables nested 100,000 deep") << int(Shape::tables);
        QTest::newRow("300,000 paragraph ends without a paragraph")
            << int(Shape::strayParagraphEnds);
    }

    void showsWithoutFreezing()
    {
        QFETCH(int, shape);
        const HostileThread hostile = hostileThread(Shape(shape));
        AppRouterHarness app(QSize(1000, 700));
        EventLoopStallProbe probe;

        ThreadCpuTimer clock;
        clock.start();
        app.router->open(u"/thread/"_s + hostile.tid);
        probe.noteStretch(clock.elapsed());
        QPointer<ThreadPage> page = app.shownWidget<ThreadPage>(u"thread-page"_s);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->viewModel().state() == ThreadDetailState::loaded, kShowMs);
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<PelorandHtmlWidget*>(), kShowMs);

        // To the end of the page, where the reply is.
        QScrollBar* bar = page->body()->scrollArea()->verticalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                bar->setValue(bar->maximum());
                ReplyFloor* floor = page->body()->floorForPid(hostile.tid + u"001"_s);
                return floor && floor->isVisible() && floor->findChild<PelorandHtmlWidget*>() &&
                       bar->value() == bar->maximum();
            }(),
            kShowMs);
        // Long bodies are built off the UI thread: the page is whole once each of them is.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto bodies = page->findChildren<PelorandHtmlWidget*>();
                return std::all_of(bodies.begin(), bodies.end(),
                                   [](const PelorandHtmlWidget* body) { return body->isBuilt(); });
            }(),
            kShowMs);
        QVERIFY(probe.ticks() > 0);
        const qint64 longest = probe.longestMs();
        QVERIFY2(longest < kLongestStretchMs, qPrintable(u"%1 ms"_s.arg(longest)));

        switch (Shape(shape)) {
        case Shape::longWord:
            break;
        case Shape::dice:
            // More results than dice can hold: the markup as text, no view per result.
            QVERIFY(!page->findChild<QWidget*>(u"dice-widget"_s));
            QVERIFY(!page->findChild<QWidget*>(u"dice-result-0"_s));
            break;
        case Shape::details:
            QVERIFY(!page->findChildren<PelorandDetailsWidget*>().isEmpty());
            QVERIFY(page->findChildren<PelorandDetailsWidget*>().size() <= 8);
            break;
        case Shape::cardTitle:
            QVERIFY(page->findChild<HtmlCardLinkWidget*>());
            break;
        case Shape::tables:
        case Shape::strayParagraphEnds:
            break;
        }

        probe.reset();
        auto* back = app.shownWidget<QAbstractButton>(u"thread-title-back-button"_s);
        QVERIFY(back);
        clock.restart();
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page || !page->isVisible(), kShowMs);
        const qint64 backMs = clock.elapsed();
        QVERIFY2(backMs < kBackMs, qPrintable(u"%1 ms"_s.arg(backMs)));
    }
};

QTEST_MAIN(TestThreadPageHostilePosts)
#include "test_thread_page_hostile_posts.moc"
