/*
 * Gives the threads listed on user homes a page to open. The tid of a request is looked up in the
 * accounts' lists; a thread is then put together from that entry and all replies with the same
 * tid, and a page builder renders it. Nothing is cached, so a change to the shared state shows on
 * the next request.
 */
#include "demo_user_home_threads.h"

#include "support/fake_forum_server.h"
#include "support/fake_user_home_routes.h"
#include "support/thread_page_builder.h"

#include <QRegularExpression>

namespace {

using OrderedJson = nlohmann::ordered_json;

// A missing key and a value of another type both give an empty text, so an incomplete entry still
// makes a page.
QString textOf(const OrderedJson& entry, const char* key)
{
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_string()) {
        return {};
    }
    return QString::fromStdString(found->get<std::string>());
}

// Also gives 0 for a number stored as text or as a fraction.
qint64 numberOf(const OrderedJson& entry, const char* key)
{
    const auto found = entry.find(key);
    return found != entry.end() && found->is_number_integer() ? found->get<qint64>() : 0;
}

// The listed entry of that tid, and the account that lists it.
const OrderedJson* findListed(const FakeUserHomeState& state, qint64 tid)
{
    // The first match wins, with an account's threads before its recommends and favourites. The
    // result points into the state, so it holds only while the lists stay unchanged.
    for (const FakeUserHomeAccount& account : state.accounts) {
        for (const auto* list : {&account.threads, &account.recommends, &account.favorites}) {
            for (const OrderedJson& entry : *list) {
                if (numberOf(entry, "tid") == tid) {
                    return &entry;
                }
            }
        }
    }
    return nullptr;
}

// An account's own data goes before the nickname in the entry. Anyone else gets the puid as euid
// too and one of 24 avatars: puid 10250031 leaves 15, so avatar-15.
FakeThreadAuthor authorOf(const FakeUserHomeState& state, qint64 puid, const QString& nickname,
                          const QString& domain)
{
    for (const FakeUserHomeAccount& account : state.accounts) {
        if (account.puid == puid) {
            return {QString::number(puid), account.euid, account.nickname, account.avatar};
        }
    }
    return {QString::number(puid), QString::number(puid), nickname,
            QStringLiteral("http://img.%1/demo/avatar-%2.png").arg(domain).arg(puid % 24)};
}

FakeThread buildThread(const FakeUserHomeState& state, const OrderedJson& entry,
                       const QString& domain)
{
    const qint64 tid = numberOf(entry, "tid");
    FakeThread thread;
    thread.tid = QString::number(tid);
    thread.topicId = int(numberOf(entry, "topic_id"));
    thread.title = textOf(entry, "title");
    thread.author = authorOf(state, numberOf(entry, "puid"), textOf(entry, "nickname"), domain);
    const QString summary = textOf(entry, "summary");
    thread.content =
        QStringLiteral("<p>%1</p>")
            .arg(
                (summary.isEmpty() ? QStringLiteral("这是用户主页列表里的一个演示贴子。") : summary)
                    .toHtmlEscaped());
    // The lists count in seconds, the thread in milliseconds.
    thread.createdAtMs = numberOf(entry, "create_time") * 1000;
    thread.recommend = int(numberOf(entry, "lights"));
    thread.read = int(numberOf(entry, "visits"));
    // The listed replies to this thread, in the order of their ids.
    QList<const OrderedJson*> replies;
    for (const FakeUserHomeAccount& account : state.accounts) {
        for (const OrderedJson& reply : account.replies) {
            if (numberOf(reply, "tid") == tid) {
                replies.append(&reply);
            }
        }
    }
    // The replies were collected account by account, so they need sorting to form one sequence of
    // floors.
    std::sort(replies.begin(), replies.end(), [](const OrderedJson* a, const OrderedJson* b) {
        return numberOf(*a, "pid") < numberOf(*b, "pid");
    });
    for (const OrderedJson* listed : replies) {
        FakeThreadReply reply;
        reply.pid = QString::number(numberOf(*listed, "pid"));
        // Replies use other keys than threads: username, createTime and lightCount for nickname,
        // create_time and lights. A mixed-up key raises no error and just reads as empty or 0.
        reply.author =
            authorOf(state, numberOf(*listed, "puid"), textOf(*listed, "username"), domain);
        // The list shows "[多图]" after the text of a reply with pictures; the page shows them.
        QString text = textOf(*listed, "content");
        if (text.endsWith(QStringLiteral("[多图]"))) {
            // The mark is four characters long, brackets included.
            text.chop(4);
        }
        reply.content = QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped());
        if (const auto pictures = listed->find("picInfos");
            pictures != listed->end() && pictures->is_array()) {
            for (const OrderedJson& picture : *pictures) {
                reply.content += QStringLiteral("<p><img src=\"%1\"></p>")
                                     .arg(textOf(picture, "url").toHtmlEscaped());
            }
        }
        reply.createdAtMs = numberOf(*listed, "createTime") * 1000;
        reply.lights = int(numberOf(*listed, "lightCount"));
        thread.replies.append(reply);
    }
    return thread;
}

} // namespace

void registerDemoUserHomeThreads(FakeForumServer& server, const QString& domain,
                                 std::shared_ptr<FakeUserHomeState> state)
{
    // The user homes' tids: 5,0xx,xxx to 7,9xx,xxx for the lists, 8,1xx,xxx and 8,2xx,xxx for the
    // favourites.
    server.routeRegex(
        "GET", QStringLiteral("bbs.") + domain,
        QRegularExpression(QStringLiteral("/([5-8]\\d{6})(?:_(\\d+))?(?:-(\\d+))?\\.html")),
        [state, domain](const FakeHttpRequest& request) {
            // The pattern rules out a tid of 0, so an entry without a tid is never found.
            const OrderedJson* entry = findListed(*state, request.captures.value(0).toLongLong());
            if (!entry) {
                return FakeHttpResponse::html(QStringLiteral("<html><body>404</body></html>"), 404);
            }
            // In 5012345-2.html the page is 2; without the hyphen part it is 1.
            const int page =
                request.captures.value(2).isEmpty() ? 1 : request.captures.value(2).toInt();
            return FakeHttpResponse::html(ThreadPageBuilder(buildThread(*state, *entry, domain))
                                              .pageHtml(page, request.captures.value(1)));
        });
}
