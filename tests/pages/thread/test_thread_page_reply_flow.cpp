/*
 * Drives the reply flow of a thread page against a fake forum and checks which pages load
 * afterwards, what the success dialog asks and how the setting for jumping without asking changes.
 * The threads live in one hash shared by the route handler and the tests: fakeCompose adds a reply
 * there, and the next page load serves it. ReplyFlowHarness opens a page, waits for it and swaps
 * in the fake composer; a test then clears the request log before replying, so that pageLoads
 * shows just what the reply caused. Other tests feed HTML and floor data straight to the preview
 * and label helpers, and one opens the real composer sheet.
 */
#include "network/api_config.h"
#include "pages/composer/reply_composer_sheet.h"
#include "pages/thread/thread_page.h"
#include "pages/thread/thread_page_body.h"
#include "pages/thread/thread_page_reply_flow.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "support/fake_http_request.h"
#include "support/fake_http_response.h"
#include "support/task_runner.h"
#include "support/thread_cpu_time.h"
#include "support/thread_page_builder.h"
#include "support/try_hang_guard.h"
#include "support/ui/app_router_harness.h"
#include "support/ui/card_columns.h"
#include "userdata/in_memory_preferences_store.h"
#include "utils/detach.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/thread/thread_detail_view_model.h"
#include "widgets/common/sheet_host.h"
#include "widgets/thread/reply_success_dialog.h"

#include <QCheckBox>
#include <QHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// 60 replies at 20 to a page fill three pages exactly, so one more reply opens page 4.
const QString kThreeFullPagesTid = u"6001"_s;
const QString kFilteredTid = u"6002"_s;
// Expected when the HTML has markup but leaves no text; empty or blank input gets a different
// message.
const QString kPreviewNote = u"该回复包含图片或其他暂不支持预览的内容。"_s;

FakeThreadAuthor author(int n)
{
    // The second value pads n to five digits, so author(1) holds "10260001" and "1026000000001".
    return {QString::number(10260000 + n), u"10260000%1"_s.arg(n, 5, 10, QLatin1Char('0')),
            u"用户%1"_s.arg(n), QString()};
}

FakeThreadReply reply(const QString& tid, int index, int authorNumber)
{
    FakeThreadReply value;
    // Pids count on from the thread's own range: index 0 of thread 6001 gives 6001001. They stay
    // distinct between the two threads while a thread has fewer than 1000 replies.
    value.pid = QString::number(tid.toLongLong() * 1000 + index + 1);
    value.author = author(authorNumber);
    value.content = u"<p>回复 %1</p>"_s.arg(index + 1);
    return value;
}

FakeThread makeThread(const QString& tid, int replies)
{
    FakeThread thread;
    thread.tid = tid;
    // The title carries the tid, so a test can tell which thread a preview came from.
    thread.title = u"标题 "_s + tid;
    thread.author = author(0);
    thread.content = u"<p>主楼</p>"_s;
    for (int i = 0; i < replies; ++i) {
        // Two of every three replies by the first author: two pages of them in 45 replies.
        thread.replies.append(reply(tid, i, i % 3 == 2 ? 2 : 1));
    }
    return thread;
}

// The threads the test forum serves; a test changes them between loads.
QHash<QString, FakeThread>& threads()
{
    static QHash<QString, FakeThread> value;
    return value;
}

void resetThreads()
{
    // Replies sent by an earlier test would shift the page counts, so the threads are built afresh
    // rather than topped up.
    threads().clear();
    threads().insert(kThreeFullPagesTid, makeThread(kThreeFullPagesTid, 60));
    threads().insert(kFilteredTid, makeThread(kFilteredTid, 45));
}

void addReply(const QString& tid)
{
    // operator[] would create an empty thread for an unknown tid, so callers pass one that
    // resetThreads inserted.
    FakeThread& thread = threads()[tid];
    // The current size is the next index: with 60 replies the new one gets index 60, pid 6001061
    // and the text "回复 61". It is by author 1, so it counts under that author's filter too.
    thread.replies.append(reply(tid, int(thread.replies.size()), 1));
}

// The arguments the flow passed to the composer opener. An unset quotePid means a reply to the
// thread itself rather than to one of its replies.
struct ComposerCall {
    QString label;
    std::optional<QString> preview;
    std::optional<QString> quotePid;
    QString tid;
};

// Stands for the reply composer: records what it was opened with and sends a reply (adding it
// to the thread) unless told not to.
struct FakeComposer {
    QList<ComposerCall> calls;
    bool send = true;
};

// Both parameters are taken by value, so the coroutine frame owns them for as long as the task
// lives.
QCoro::Task<std::optional<ReplyComposerSubmitResult>>
fakeCompose(std::shared_ptr<FakeComposer> composer, ComposerCall call)
{
    // Recorded before send is looked at, so a composer closed without sending still leaves its
    // call to check.
    composer->calls.append(call);
    if (!composer->send) {
        co_return std::nullopt;
    }
    // The reply must be in the thread before the result is returned, because the flow may load
    // pages as soon as it has one.
    addReply(call.tid);
    co_return ReplyComposerSubmitResult{};
}

// The route table over the test forum, with the settings the reply flow reads.
struct ReplyFlowHarness {
    InMemoryPreferencesStore preferences;
    ReplyPageLocatorCacheService locateCache{preferences};
    std::unique_ptr<ApiConfig> api;
    // The harness's settings.
    AppSettingsViewModel* settings = nullptr;
    // Shared with the opener that open() installs, which keeps its own reference instead of
    // pointing into the harness.
    std::shared_ptr<FakeComposer> composer = std::make_shared<FakeComposer>();
    // Owns what settings points to. Being declared last, it is destroyed first, while the members
    // above still exist.
    std::unique_ptr<AppRouterHarness> app;

    ReplyFlowHarness()
    {
        api = std::make_unique<ApiConfig>(webTestEndpoints());
        app = std::make_unique<AppRouterHarness>();
        settings = app->settings.settings.get();
        // Requests logged up to here are dropped, so a test's log starts empty.
        app->forum.clearRequests();
    }

    // Returns null if no thread page is shown, so callers check the result first. The composer is
    // replaced on this page's own flow, which means a reply must be started on a page obtained
    // here to reach the fake.
    ThreadPage* open(const QString& location)
    {
        app->router->open(location);
        auto* page = app->shownWidget<ThreadPage>(u"thread-page"_s);
        if (page) {
            // A timeout is not reported here; it shows in the caller's own checks.
            static_cast<void>(QTest::qWaitFor(
                [page] { return page->viewModel().state() == ThreadDetailState::loaded; },
                kTryHangGuardMs));
            static_cast<void>(testCards::waitForCards(page));
            page->body()->replyFlow().setComposerOpener(
                [composer = composer](AppContext&, QWidget*, QString label,
                                      std::optional<QString> preview,
                                      std::optional<QString> quotePid, QString tid) {
                    // The lambda just forwards and is not itself a coroutine. If it were, its
                    // captured composer would live in the lambda object and not in the coroutine
                    // frame.
                    return fakeCompose(composer, {label, preview, quotePid, tid});
                });
        }
        return page;
    }

    bool autoJump() const { return settings->settings().autoJumpToLastPageAfterReplySuccess(); }

    // The thread pages asked for, in order ("6001-3", "6002_10260001").
    QStringList pageLoads() const
    {
        QStringList loads;
        for (const FakeHttpRequest& request :
             app->forum.findRequests(app->endpoints.forumWebHost)) {
            if (request.path.endsWith(u".html"_s)) {
                // "/6001-3.html" loses its leading slash and the five characters of ".html", which
                // leaves "6001-3".
                loads.append(request.path.mid(1).chopped(5));
            }
        }
        return loads;
    }
};

// Null when no such dialog is open. It is looked up by object name without going through the page,
// so it can be found after the page is gone.
ReplySuccessDialog* successDialog()
{
    return AppRouterHarness::dialog<ReplySuccessDialog>(u"reply-success-dialog"_s);
}

// Starts the reply flow as the reply button does, with done set once it has ended.
void startReply(ThreadPage* page, std::shared_ptr<bool> done)
{
    // The callback holds its own share of done, so a flow that ends after a failed test has
    // returned still writes to a live flag.
    detach(page->body()->replyFlow().runReplyComposer(u"当前帖子"_s, u"标题"_s, std::nullopt),
           nullptr, u"reply in a test"_s, [done] { *done = true; });
}

} // namespace

// Qt Test runs initTestCase once and init before each test function and data row. A slot named
// with _data supplies the rows for the slot of the same name.
class TestThreadPageReplyFlow final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        SheetHost::setAnimationsEnabled(false);
        // The groups are thread, author filter and page: "/6002_10260001-2.html" gives 6002,
        // 10260001 and 2. The last two are optional and come out empty when absent.
        webTestForum().routeRegex(
            "GET", webTestEndpoints().forumWebHost,
            QRegularExpression(u"/(\\d+)(?:_(\\d+))?(?:-(\\d+))?\\.html"_s),
            [](const FakeHttpRequest& request) {
                // Looked up at request time, so a reply added since the last load is served.
                // constFind leaves the hash unchanged for an unknown tid.
                const auto found = threads().constFind(request.captures.value(0));
                if (found == threads().constEnd()) {
                    return FakeHttpResponse::html(u"<html><body>404</body></html>"_s, 404);
                }
                // An address without a page suffix is page 1, which is why such a load appears as
                // plain "6002" in pageLoads.
                const int page =
                    request.captures.value(2).isEmpty() ? 1 : request.captures.value(2).toInt();
                return FakeHttpResponse::html(
                    ThreadPageBuilder(*found).pageHtml(page, request.captures.value(1)));
            });
    }

    void init() { resetThreads(); }

    void preview_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << u"该回复未包含可预览的文字内容。"_s;
        // A byte order mark counts as blank, like the spaces around it.
        QTest::newRow("blank") << u" \n\t\uFEFF"_s << u"该回复未包含可预览的文字内容。"_s;
        QTest::newRow("only an image")
            << u"<p><img src=\"https://img.test/a.png\"></p>"_s << kPreviewNote;
        QTest::newRow("only tags and spaces") << u"<p>&nbsp;</p><div> </div>"_s << kPreviewNote;
        QTest::newRow("br and closing p") << u"a<br>b</p>"_s << u"a\nb"_s;
        // Any longer run of breaks shrinks to two, which is one empty line.
        QTest::newRow("five br") << u"a<br><br><br><br><br>b"_s << u"a\n\nb"_s;
        QTest::newRow("two br keep one empty line") << u"a<br/><br />b"_s << u"a\n\nb"_s;
        QTest::newRow("tags in any case and spacing")
            << u"<P>a</P  ><DIV>b</Div\t><UL><LI>c</lI ></UL>d<BR  /  >e<bR>"_s
            << u"a\nb\nc\nd\ne"_s;
        // Tag names must match whole: "bra" begins like "br" and "/pre" like "/p", yet both tags
        // vanish without a line break.
        QTest::newRow("not a line break") << u"a<bra>b</pre>c"_s << u"abc"_s;
        // Escaped brackets must survive as text; decoding them before tags are removed would turn
        // them into a tag and lose it.
        QTest::newRow("entities and no-break spaces")
            << u"<p>&lt;a&gt;&nbsp;&amp;&nbsp;b</p>"_s << u"<a> & b"_s;
        // Blanks in front of a break are dropped, while those after it stay as indentation.
        QTest::newRow("spaces before a line break go") << u"a&nbsp; \t<br>\t b"_s << u"a\n\t b"_s;
        // The closing tags and the literal newlines together make four breaks between a and b, yet
        // one empty line remains.
        QTest::newRow("blank lines between paragraphs")
            << u"<p>a</p>\n\n<p> </p><p>b</p>"_s << u"a\n\nb"_s;
        QTest::newRow("a lone angle bracket") << u"1 < 2<br>"_s << u"1 < 2"_s;
    }

    void preview()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(threadPageReply::replyContextPreviewFromHtml(html), expected);
    }

    void previewOfHugeInputIsBounded_data()
    {
        QTest::addColumn<QString>("html");
        // 1 << 20 repeats of five characters make 5,242,880 characters of input.
        QTest::newRow("many lines") << u"a<br>"_s.repeated(1 << 20);
        QTest::newRow("deep nesting") << u"<div>"_s.repeated(1 << 18) + u"x"_s;
        // No tag here is ever closed, so searching for ">" to the end of the text from each "<"
        // would take quadratic time.
        QTest::newRow("unclosed break tags") << u"<br    "_s.repeated(1 << 19);
        // Long blank runs that end in a letter, not a break, punish a pattern that rescans the run
        // from each of its positions.
        QTest::newRow("long blank runs") << QString(u" "_s.repeated(1 << 20) + u"x"_s).repeated(4);
        // The emoji takes two UTF-16 units. With previewMaxSource - 1 letters before it, a cut at
        // previewMaxSource falls between its two halves.
        QTest::newRow("surrogate at the cut")
            << u"a"_s.repeated(threadPageReply::previewMaxSource - 1) + u"😀"_s.repeated(4);
    }

    void previewOfHugeInputIsBounded()
    {
        QFETCH(QString, html);
        ThreadCpuTimer timer;
        timer.start();
        const QString preview = threadPageReply::replyContextPreviewFromHtml(html);
        const long long previewMs = timer.elapsed();
        QVERIFY(preview.size() <= threadPageReply::previewMaxSource);
        // Checked before back() is called below, which needs a non-empty string.
        QVERIFY(!preview.isEmpty());
        // A high surrogate at the end would be the first half of a split character.
        QVERIFY(!preview.back().isHighSurrogate());
        // Linear in a bounded input: far below a second of the thread's CPU time even under the
        // sanitizers, however busy the machine.
        QVERIFY2(previewMs < 5000, qPrintable(QString::number(previewMs)));
    }

    void labels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        SingleReplyFloor floor12;
        floor12.serverFloorNumber = 12;
        floor12.meta.author.puname = u"abc"_s;
        // Copied after the name is set, so the variants differ from floor12 in the floor number
        // alone.
        SingleReplyFloor withoutFloor = floor12;
        withoutFloor.serverFloorNumber.reset();
        SingleReplyFloor floorZero = floor12;
        // Floor 0 is treated like a missing number, so the label falls back to the wording without
        // a floor.
        floorZero.serverFloorNumber = 0;
        QTest::newRow("floor") << threadPageReply::floorReplyContextLabel(12, u"abc"_s)
                               << u"回复给 12 楼 · abc"_s;
        QTest::newRow("lighted with a floor")
            << threadPageReply::lightedReplyContextLabel(floor12) << u"回复给 12 楼 · abc"_s;
        QTest::newRow("lighted without a floor")
            << threadPageReply::lightedReplyContextLabel(withoutFloor) << u"回复给亮回复 · abc"_s;
        QTest::newRow("lighted on floor 0")
            << threadPageReply::lightedReplyContextLabel(floorZero) << u"回复给亮回复 · abc"_s;
        QTest::newRow("chain with a floor")
            << threadPageReply::chainReplyContextLabel(floor12) << u"回复给 12 楼 · abc"_s;
        QTest::newRow("chain without a floor")
            << threadPageReply::chainReplyContextLabel(withoutFloor) << u"回复给 abc"_s;
    }

    void labels()
    {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(label, expected);
    }

    void replyButtonOpensTheComposerForTheThread()
    {
        ReplyFlowHarness h;
        h.composer->send = false;
        ThreadPage* page = h.open(u"/thread/"_s + kThreeFullPagesTid);
        QVERIFY(page);
        auto* button = h.app->shownWidget<QAbstractButton>(u"thread_detail_reply_fab"_s);
        QVERIFY(button);
        // Counted before the click, so the comparison at the end shows that cancelling caused no
        // load.
        const qsizetype loads = h.pageLoads().size();
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(h.composer->calls.size(), 1);
        const ComposerCall call = h.composer->calls.first();
        QCOMPARE(call.label, u"当前帖子"_s);
        QCOMPARE(call.preview, std::optional<QString>(u"标题 6001"_s));
        QVERIFY(!call.quotePid);
        QCOMPARE(call.tid, kThreeFullPagesTid);
        // Closed without sending: nothing asked, nothing loaded.
        QVERIFY(!successDialog());
        QCOMPARE(h.pageLoads().size(), loads);
    }

    void theSheetShowsTheContextAndClosesWithNone()
    {
        ReplyFlowHarness h;
        ThreadPage* page = h.open(u"/thread/"_s + kThreeFullPagesTid);
        QVERIFY(page);
        // The outer optional tells whether the composer has finished, the inner one whether a
        // reply was sent. Closing it must give an outer value that holds an empty inner one.
        auto result = std::make_shared<std::optional<std::optional<ReplyComposerSubmitResult>>>();
        detach(replyComposerSheet::showReplyComposerSheet(h.app->context, page,
                                                          u"回复给 3 楼 · abc"_s, u"原文"_s,
                                                          u"42"_s, kThreeFullPagesTid),
               nullptr, u"open the composer"_s, [result](auto value) { *result = value; });
        auto* sheet = h.app->shownWidget<ReplyComposerSheet>(u"reply-composer-sheet"_s);
        QVERIFY(sheet);
        QCOMPARE(sheet->contextLabel(), u"回复给 3 楼 · abc"_s);
        QCOMPARE(sheet->contextPreview(), std::optional<QString>(u"原文"_s));
        QCOMPARE(sheet->quotePid(), u"42"_s);
        QCOMPARE(sheet->tid(), kThreeFullPagesTid);
        QVERIFY(sheet->allowVideo());
        auto* host = AppRouterHarness::dialog<SheetHost>(u"reply-composer-sheet-card-host"_s);
        QVERIFY(host);
        QTest::keyClick(host, Qt::Key_Escape);
        QTRY_VERIFY(result->has_value());
        QVERIFY(!result->value());
    }

    void autoJumpSettingJumpsWithoutAsking()
    {
        ReplyFlowHarness h;
        // Set before the reply starts, since the flow reads it to decide whether to ask.
        runTask(h.settings->updateAutoJumpToLastPageAfterReplySuccess(true));
        ThreadPage* page = h.open(u"/thread/"_s + kThreeFullPagesTid + u"?page=2"_s);
        QVERIFY(page);
        // Drops the load of page 2 made by opening, so the list below holds the jump alone.
        h.app->forum.clearRequests();
        auto done = std::make_shared<bool>(false);
        startReply(page, done);
        QTRY_VERIFY(*done);
        QVERIFY(!successDialog());
        // The new reply opened page 4: page 3 first, then page 4.
        QCOMPARE(h.pageLoads(), QStringList({u"6001-3"_s, u"6001-4"_s}));
        QCOMPARE(page->viewModel().page(), 4);
    }

    void stayKeepsTheSettingOffAndAsksAgain()
    {
        ReplyFlowHarness h;
        ThreadPage* page = h.open(u"/thread/"_s + kThreeFullPagesTid);
        QVERIFY(page);
        // Cleared once for both rounds, so the empty list checked in each also covers the rounds
        // before it.
        h.app->forum.clearRequests();
        for (int round = 0; round < 2; ++round) {
            auto done = std::make_shared<bool>(false);
            startReply(page, done);
            QTRY_VERIFY(successDialog());
            ReplySuccessDialog* dialog = successDialog();
            // In the second round this also shows that the tick from the first was not kept.
            QVERIFY(!dialog->autoJumpBox()->isChecked());
            QCOMPARE(dialog->autoJumpBox()->text(), u"不再显示"_s);
            // A click beside the card closes nothing.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
            QVERIFY(dialog->isVisible());
            QTest::mouseClick(dialog->autoJumpBox(), Qt::LeftButton);
            QVERIFY(dialog->autoJumpBox()->isChecked());
            QTest::mouseClick(dialog->stayButton(), Qt::LeftButton);
            QTRY_VERIFY(*done);
            QVERIFY(!h.autoJump());
            QVERIFY(h.pageLoads().isEmpty());
            QCOMPARE(page->viewModel().page(), 1);
        }
    }

    void jumpWithTheBoxTickedTurnsTheSettingOnThenJumps()
    {
        ReplyFlowHarness h;
        // The last page, 3 of 3.
        ThreadPage* page = h.open(u"/thread/"_s + kThreeFullPagesTid + u"?page=3"_s);
        QVERIFY(page);
        QCOMPARE(page->viewModel().totalPages(), 3);
        h.app->forum.clearRequests();
        auto done = std::make_shared<bool>(false);
        startReply(page, done);
        QTRY_VERIFY(successDialog());
        QTest::mouseClick(successDialog()->autoJumpBox(), Qt::LeftButton);
        QTest::mouseClick(successDialog()->jumpButton(), Qt::LeftButton);
        QTRY_VERIFY(*done);
        QVERIFY(h.autoJump());
        // Page 3 is loaded again from the forum, and it reports 61 replies: page 4 follows.
        QCOMPARE(h.pageLoads(), QStringList({u"6001-3"_s, u"6001-4"_s}));
        QCOMPARE(page->viewModel().page(), 4);
        QCOMPARE(page->viewModel().state(), ThreadDetailState::loaded);

        // From now on it jumps without asking.
        h.app->forum.clearRequests();
        // A fresh flag is needed: the old one is already true, and the wait below would pass at
        // once.
        done = std::make_shared<bool>(false);
        startReply(page, done);
        QTRY_VERIFY(*done);
        QVERIFY(!successDialog());
        // The 62nd reply still fits on page 4, which takes replies 61 to 80, so one load is
        // enough.
        QCOMPARE(h.pageLoads(), QStringList({u"6001-4"_s}));
    }

    void jumpWithoutTheBoxLeavesTheSettingOff()
    {
        ReplyFlowHarness h;
        ThreadPage* page = h.open(u"/thread/"_s + kThreeFullPagesTid + u"?page=3"_s);
        QVERIFY(page);
        // The reply fits on page 3 of a thread of 59 replies.
        threads()[kThreeFullPagesTid].replies.removeLast();
        // The page was opened with 60 replies. Its cached copy is dropped and loaded again, so
        // that the reply starts from 59.
        page->viewModel().invalidateCache();
        runTask(page->viewModel().refresh());
        h.app->forum.clearRequests();
        auto done = std::make_shared<bool>(false);
        startReply(page, done);
        QTRY_VERIFY(successDialog());
        QTest::mouseClick(successDialog()->jumpButton(), Qt::LeftButton);
        QTRY_VERIFY(*done);
        QVERIFY(!h.autoJump());
        // 59 replies and the new one make 60, which just fills page 3, so no page 4 is asked for.
        QCOMPARE(h.pageLoads(), QStringList({u"6001-3"_s}));
        QCOMPARE(page->viewModel().detail()->replies.size(), 20);
    }

    void anAuthorFilterIsClearedFirst()
    {
        ReplyFlowHarness h;
        runTask(h.settings->updateAutoJumpToLastPageAfterReplySuccess(true));
        // Author 1 wrote 30 of the 45 replies, which is two pages under the filter against three
        // for the whole thread.
        const QString puid = author(1).puid;
        ThreadPage* page = h.open(u"/thread/"_s + kFilteredTid + u"?onlyPuid="_s + puid);
        QVERIFY(page);
        // Page 1 of 2 of the author's replies.
        QCOMPARE(page->viewModel().totalPages(), 2);
        h.composer->send = true;
        h.app->forum.clearRequests();
        auto done = std::make_shared<bool>(false);
        startReply(page, done);
        QTRY_VERIFY(*done);
        // Page 1 without the filter, then the last page of the whole thread (46 replies).
        QCOMPARE(h.pageLoads(), QStringList({u"6002"_s, u"6002-3"_s}));
        QVERIFY(!page->viewModel().authorIdentity());
        QCOMPARE(page->viewModel().page(), 3);
    }

    void thePageGoingWhileAskingChangesNothing()
    {
        ReplyFlowHarness h;
        ThreadPage* page = h.open(u"/thread/"_s + kThreeFullPagesTid + u"?page=2"_s);
        QVERIFY(page);
        auto done = std::make_shared<bool>(false);
        startReply(page, done);
        QTRY_VERIFY(successDialog());
        // Turns null when the page is destroyed, which is how the test knows that it is really
        // gone.
        QPointer<ThreadPage> guard(page);
        h.app->router->pop();
        QTRY_VERIFY(!guard);
        h.app->forum.clearRequests();
        // Ticking the box and jumping would turn the setting on if the page still existed. With it
        // gone, the flow must still end, but without changing the setting or loading a page.
        QTest::mouseClick(successDialog()->autoJumpBox(), Qt::LeftButton);
        QTest::mouseClick(successDialog()->jumpButton(), Qt::LeftButton);
        QTRY_VERIFY(*done);
        QVERIFY(!h.autoJump());
        QVERIFY(h.pageLoads().isEmpty());
    }
};

// Supplies main with a QApplication, which widgets need. The moc output is included below because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestThreadPageReplyFlow)
#include "test_thread_page_reply_flow.moc"
