/*
 * Makes threads and replies kept by the composer's fake state visible on thread pages, in the
 * board list and in the search. Pages are built from that state at request time, so an edit or a
 * new reply shows on the next load. List rows and search hits are instead copies, updated by two
 * callbacks that the composer state runs when it stores something.
 */
#include "support/fake_composed_threads.h"

#include "support/fake_composer_routes.h"
#include "support/fake_forum_server.h"
#include "support/fake_thread_list_routes.h"

#include <QRegularExpression>

namespace {

// The search finds a kept thread under the title it was last saved with.
void storeSearchHit(FakeThreadListState& state, const FakeComposerState::Thread& thread,
                    const FakeThreadAuthor& author)
{
    // An edited thread keeps its hit and its place in the results; only the title changes.
    for (FakeThreadListState::SearchHit& hit : state.searchHits) {
        if (hit.tid == thread.tid) {
            hit.title = thread.title;
            return;
        }
    }
    FakeThreadListState::SearchHit hit;
    hit.tid = thread.tid;
    hit.title = thread.title;
    hit.username = author.name;
    hit.puid = author.puid;
    // The composer keeps milliseconds and the search seconds, so 1,700,000,000,500 becomes
    // 1,700,000,000.
    hit.addtime = thread.createdAtMs / 1000;
    hit.lastPostTime = hit.addtime;
    state.searchHits.prepend(hit);
}

} // namespace

FakeThread composedThread(const FakeComposerState& composer, const QString& tid,
                          const FakeThreadAuthor& author)
{
    // Reading an unknown tid through the const map yields a default thread and adds nothing to the
    // map; the page route checks that the tid exists before it calls this.
    const FakeComposerState::Thread& kept = composer.threads[tid];
    FakeThread thread;
    thread.tid = tid;
    thread.topicId = int(kept.topicId);
    thread.title = kept.title;
    thread.author = author;
    // The search for the key also ends at end() when the format is not a JSON object, so a thread
    // without a format falls back to its content.
    const auto htmlV3 = kept.format.find("htmlV3");
    // As the forum shows a thread: its post HTML, else (written by its web editor) its content.
    const QString postHtml = htmlV3 != kept.format.end() && htmlV3->is_string()
                                 ? QString::fromStdString(htmlV3->get<std::string>())
                                 : QString();
    thread.content = postHtml.trimmed().isEmpty() ? kept.content : postHtml;
    // As the forum shows a thread's poll: a span that names it.
    static const QRegularExpression poll(
        QStringLiteral("<div data-vizu-node=\"vote\" data-vote-id=\"(\\d+)\"[^>]*></div>"));
    // The pattern takes only an empty div with these two attributes first and in this order; a
    // poll with id 7 becomes a span that keeps just its type and the id 7.
    thread.content.replace(poll,
                           QStringLiteral("<span data-type=\"vote\" data-vote-id=\"\\1\"></span>"));
    thread.createdAtMs = kept.createdAtMs;
    for (const FakeComposerState::Reply& sent : composer.replies) {
        if (sent.tid != tid) {
            continue;
        }
        FakeThreadReply reply;
        reply.pid = sent.pid;
        reply.author = author;
        reply.content = sent.content;
        reply.createdAtMs = sent.createdAtMs;
        reply.quotePid = sent.quoteId;
        reply.video = sent.videoUrl;
        thread.replies.append(reply);
    }
    return thread;
}

void serveComposedThreads(FakeForumServer& server, const QString& domain,
                          const std::shared_ptr<FakeComposerState>& composer,
                          const std::shared_ptr<FakeThreadListState>& list,
                          const FakeThreadAuthor& author)
{
    // The path /93000001_12-2.html captures 93000001, 12 and 2; the last two parts are optional,
    // and a missing page number means page 1.
    server.routeRegex(
        "GET", QStringLiteral("bbs.") + domain,
        QRegularExpression(QStringLiteral("/(930\\d{5})(?:_(\\d+))?(?:-(\\d+))?\\.html")),
        [composer, author](const FakeHttpRequest& request) {
            const QString tid = request.captures.value(0);
            if (!composer->threads.contains(tid)) {
                return FakeHttpResponse::html(QStringLiteral("<html><body>404</body></html>"), 404);
            }
            const int page =
                request.captures.value(2).isEmpty() ? 1 : request.captures.value(2).toInt();
            return FakeHttpResponse::html(ThreadPageBuilder(composedThread(*composer, tid, author))
                                              .pageHtml(page, request.captures.value(1)));
        });
    if (!list) {
        return;
    }
    // The callbacks live in the composer state, so they hold the list weakly and do nothing once
    // its owner has let it go.
    const std::weak_ptr<FakeThreadListState> rows = list;
    composer->threadStored = [rows, author](const FakeComposerState::Thread& thread) {
        const auto state = rows.lock();
        if (!state) {
            return;
        }
        // This comes before the row search, which returns early for an edited thread and would
        // otherwise leave the search with the old title.
        storeSearchHit(*state, thread, author);
        for (FakeThreadListState::Thread& row : state->threads) {
            // A row without a tid yields a JSON null, which matches no number.
            if (row.row.value("tid", nlohmann::ordered_json()) == thread.tid.toLongLong()) {
                row.row["title"] = thread.title.toStdString();
                return;
            }
        }
        // No row has this tid, so the thread is new to the list and goes to its head.
        nlohmann::ordered_json row =
            fakeThreadListRow(thread.tid.toLongLong(), thread.title, author.name, thread.zoneId);
        row["puid"] = author.puid.toLongLong();
        // A new thread has no replies, lights or recommendations yet.
        row["replys"] = 0;
        row["light_replys"] = 0;
        row["recommends"] = 0;
        const qint64 seconds = thread.createdAtMs / 1000;
        state->threads.prepend(FakeThreadListState::Thread{row, seconds, seconds, false});
    };
    // A reply counts on its thread's row and moves it up the "newest reply" order.
    composer->replyStored = [rows](const FakeComposerState::Reply& reply) {
        const auto state = rows.lock();
        if (!state) {
            return;
        }
        for (FakeThreadListState::Thread& row : state->threads) {
            if (row.row.value("tid", nlohmann::ordered_json()) == reply.tid.toLongLong()) {
                // A row without a count starts from 0. A reply to a thread that is not listed
                // changes nothing here.
                row.row["replys"] = row.row.value("replys", 0) + 1;
                row.repliedAt = reply.createdAtMs / 1000;
                return;
            }
        }
    };
}
