/*
 * Publishes threads, edits and replies through the composer's services and reads them back through
 * the thread list, thread page and edit page services. The fake composer state and the fake list
 * state are joined by serveComposedThreads, so what is sent to one shows up in the other. The
 * tests hold both states too, and take from them the tids and pids that the fake forum gave out.
 */
#include "services/composer/thread_edit_page_service.h"
#include "services/composer/thread_publish_service.h"
#include "services/thread/thread_detail_service.h"
#include "services/thread/thread_list_service.h"
#include "support/fake_composed_threads.h"
#include "support/fake_composer_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_session_routes.h"
#include "support/fake_thread_list_routes.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Given to the fake forum as the writer of composed threads; the first test expects its puid on
// the thread page.
const FakeThreadAuthor kAuthor{QStringLiteral("10086"), QStringLiteral("1008600001"),
                               QStringLiteral("写帖人"), QString()};

// Leaves editThreadId unset, which makes the draft a new thread; the edit test sets it to replace
// an existing one.
RichTextThreadDraft draft(const QString& title, const QString& bodyHtml)
{
    RichTextThreadDraft draft;
    draft.title = title;
    draft.bodyHtml = bodyHtml;
    return draft;
}

} // namespace

// The fake forum keeps what the composer sends and shows it where readers look.
class TestFakeComposedThreads final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<SignedInForum> m_signedIn;
    std::shared_ptr<FakeComposerState> m_composer;
    std::shared_ptr<FakeThreadListState> m_list;

    // Aborts the whole run on failure, because QVERIFY returns without a value and cannot be used
    // in a function that returns one. A test that expects a failure has to call the service
    // itself.
    ThreadDetail threadPage(const QString& tid, int page = 1)
    {
        ThreadDetailService service(m_forum.client());
        const auto result = runTask(service.getThreadDetail(tid, page, std::nullopt, true));
        if (!result.isSuccess()) {
            qFatal("thread page failed");
        }
        return result.data();
    }

    // Reads the first page of the list; without a zone it covers the general list, with one only
    // the threads of that zone.
    QList<SingleThreadTitle> listRows(std::optional<qint64> zone = std::nullopt)
    {
        ThreadListService service(m_forum.client());
        return runTask(service.getNormalThreads(service.threadListUrl(1, 1, zone))).threads;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    // Runs before each test, giving it new list and composer states, so the first entry of
    // threadOrder is the thread that test published. Both states must exist before
    // serveComposedThreads joins them. The old thread put in the list shows whether a new one is
    // placed ahead of it.
    void init()
    {
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        FakeSessionRoutes::install(m_forum.server(), m_forum.endpoints());
        m_list = registerFakeThreadListRoutes(m_forum.server(), QStringLiteral("vizu.test"));
        m_list->threads.append(
            FakeThreadListState::Thread{fakeThreadListRow(62810001, u"旧帖"_s), 1000, 1000});
        m_composer = registerFakeComposerRoutes(m_forum.server(), QStringLiteral("vizu.test"));
        serveComposedThreads(m_forum.server(), QStringLiteral("vizu.test"), m_composer, m_list,
                             kAuthor);
    }

    void createdThreadHeadsTheListWithItsPages()
    {
        VizuThreadPublishService threads(m_forum.client(), m_signedIn->session());
        runTask(threads.publishRichTextThread(draft(u"新发的帖子"_s, u"<p>新帖正文</p>"_s), {}));
        // An empty order gives an empty tid here, which then fails the comparisons below rather
        // than reading past the end.
        const QString tid = m_composer->threadOrder.value(0);

        const auto rows = listRows();
        // The new thread and the old one from init; the new one must come first.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(QString::number(rows.front().tid), tid);
        QCOMPARE(rows.front().title, u"新发的帖子"_s);
        QCOMPARE(rows.front().replys, 0);
        QCOMPARE(rows.front().recommends, 0);
        // Published with default options, the thread must stay out of zone 253, the zone where the
        // edit test finds its theater thread.
        QVERIFY(listRows(253).isEmpty());

        const ThreadDetail page = threadPage(tid);
        QCOMPARE(page.thread.title, u"新发的帖子"_s);
        QCOMPARE(page.thread.content, u"<p>新帖正文</p>"_s);
        QCOMPARE(page.thread.meta.author.puid, kAuthor.puid);
        QVERIFY(page.replies.isEmpty());

        const ThreadEditPostData edit =
            runTask(ThreadEditPageService(m_forum.client()).fetchEditPostData(tid));
        QCOMPARE(edit.htmlV3, u"<p>新帖正文</p>"_s);
    }

    void editReplacesThreadAndRow()
    {
        VizuThreadPublishService threads(m_forum.client(), m_signedIn->session());
        ThreadPublishOptions theater;
        theater.destination = ThreadPublishDestination::theater;
        runTask(threads.publishRichTextThread(draft(u"剧场的帖子"_s, u"<p>第一版</p>"_s), theater));
        const QString tid = m_composer->threadOrder.value(0);
        RichTextThreadDraft edited = draft(u"改过的标题"_s, u"<p>第二版</p>"_s);
        // Carrying the tid of the first version turns the second publish into an edit. The checks
        // below expect one row and one search hit, so an edit that added a second entry instead of
        // replacing the first would fail.
        edited.editThreadId = tid;
        runTask(threads.publishRichTextThread(edited, theater));

        const auto rows = listRows(253);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.front().title, u"改过的标题"_s);
        QCOMPARE(m_list->searchHits.size(), 1);
        QCOMPARE(m_list->searchHits.front().tid, tid);
        QCOMPARE(m_list->searchHits.front().title, u"改过的标题"_s);
        const ThreadDetail page = threadPage(tid);
        QCOMPARE(page.thread.title, u"改过的标题"_s);
        QCOMPARE(page.thread.content, u"<p>第二版</p>"_s);
        QCOMPARE(runTask(ThreadEditPageService(m_forum.client()).fetchEditPostData(tid)).htmlV3,
                 u"<p>第二版</p>"_s);
    }

    void replyBecomesTheLastFloor()
    {
        VizuThreadPublishService threads(m_forum.client(), m_signedIn->session());
        runTask(threads.publishRichTextThread(draft(u"有回复的帖子"_s, u"<p>正文</p>"_s), {}));
        const QString tid = m_composer->threadOrder.value(0);
        // Two replies, so that order can be checked: the second one sent must be the last floor,
        // with the pid the composer state recorded for it, and the list row must count 2.
        for (const QString& text : {u"<p>第一条</p>"_s, u"<p>第二条</p>"_s}) {
            ReplyDraft reply;
            reply.submitContent = text;
            runTask(
                VizuReplyPublishService(m_signedIn->session(), m_forum.client(), std::nullopt, tid)
                    .publishReply(reply));
        }
        const ThreadDetail page = threadPage(tid);
        QCOMPARE(page.replies.size(), 2);
        QCOMPARE(page.replies.last().content, u"<p>第二条</p>"_s);
        QCOMPARE(page.replies.last().pid, m_composer->replies.last().pid);
        QCOMPARE(listRows().front().replys, 2);
    }

    void unknownComposedTidIsNotFound()
    {
        ThreadDetailService service(m_forum.client());
        // Calls the service directly, since threadPage would abort on the failure expected here.
        QVERIFY(runTask(service.getThreadDetail(u"93000099"_s, 1, std::nullopt, true)).isFailure());
    }
};

QTEST_GUILESS_MAIN(TestFakeComposedThreads)
#include "test_fake_composed_threads.moc"
