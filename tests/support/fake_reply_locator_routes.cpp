/*
 * Serves long threads that are generated from arithmetic instead of stored: a thread is just a
 * reply count, and pids, authors, times and hidden replies follow from the reply's index. The page
 * route counts the fetch, builds the requested page and may hold the answer on a gate; the hint
 * route turns a pid back into an index and from that into a page, bent by the hint mode. Threads
 * must be added before they are requested, and the object must outlive the server's use of its
 * routes, because the handlers capture this.
 */
#include "fake_reply_locator_routes.h"

#include "fake_answer_gate.h"
#include "fake_forum_server.h"
#include "thread_page_builder.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The separator keeps keys apart: without it, tid "1" page 23 and tid "12" page 3 would both give
// "123".
QString heldKey(const QString& tid, int page)
{
    return tid + QLatin1Char('|') + QString::number(page);
}

// The reply with that pid, or -1.
int indexOfPid(qint64 pid, int replyCount)
{
    // Binary search works because pidAt() rises strictly with the index. A count of 0 makes high
    // -1, so the loop is skipped. A pid in a gap, such as firstPid + 1, also ends in -1.
    int low = 0;
    int high = replyCount - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const qint64 value = FakeReplyLocatorForum::pidAt(middle);
        if (value == pid) {
            return middle;
        }
        if (value < pid) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return -1;
}

} // namespace

FakeReplyLocatorForum::FakeReplyLocatorForum(ForumEndpoints endpoints)
    : m_endpoints(std::move(endpoints))
{}

void FakeReplyLocatorForum::addThread(const QString& tid, int pageCount)
{
    // Adding a tid again replaces its count; a page count below 1 becomes one page.
    m_replyCounts.insert(tid, std::max(1, pageCount) * pageSize);
}

int FakeReplyLocatorForum::replyCount(const QString& tid) const
{
    return m_replyCounts.value(tid);
}

qint64 FakeReplyLocatorForum::pidAt(int index)
{
    // Steps by 2, and by 5 at each multiple of five: index 4 gives 50000008, index 5 gives
    // 50000000 + 10 + 3 = 50000013.
    return firstPid + 2 * qint64(index) + 3 * qint64(index / 5);
}

bool FakeReplyLocatorForum::isHidden(int index)
{
    // Index 19 is the last place of page 1, so that page lists 19 replies.
    return index % 37 == 19;
}

int FakeReplyLocatorForum::firstListedIndex(int page)
{
    // Pages start at 1. Page 26 begins at index 500, which is hidden (500 = 13 * 37 + 19), so the
    // result is 501.
    int index = (page - 1) * pageSize;
    while (isHidden(index)) {
        ++index;
    }
    return index;
}

void FakeReplyLocatorForum::setHintMode(FakePageHintMode mode, int offset)
{
    m_hintMode = mode;
    m_hintOffset = offset;
}

void FakeReplyLocatorForum::setHintBody(QByteArray body)
{
    // Sets the mode too, so no call to setHintMode() is needed.
    m_hintMode = FakePageHintMode::raw;
    m_hintBody = std::move(body);
}

void FakeReplyLocatorForum::holdPage(const QString& tid, int page,
                                     std::shared_ptr<FakeAnswerGate> gate)
{
    m_held.insert(heldKey(tid, page), std::move(gate));
}

int FakeReplyLocatorForum::pageFetches(const QString& tid) const
{
    int total = 0;
    for (const int count : m_fetches.value(tid)) {
        total += count;
    }
    return total;
}

int FakeReplyLocatorForum::pageFetches(const QString& tid, int page) const
{
    return m_fetches.value(tid).value(page);
}

void FakeReplyLocatorForum::resetCounts()
{
    // Threads, held pages and the hint mode stay as they are.
    m_fetches.clear();
    m_hintRequests = 0;
}

FakeThreadAuthor FakeReplyLocatorForum::threadAuthor()
{
    return {QStringLiteral("12345678"), QStringLiteral("1000000000001"), QStringLiteral("楼主"),
            QString()};
}

FakeThreadAuthor FakeReplyLocatorForum::replyAuthor(int index)
{
    return {QString::number(20000000 + index % 4), QString(),
            QStringLiteral("网友%1").arg(index % 4), QString()};
}

QString FakeReplyLocatorForum::pageHtml(const QString& tid, int page) const
{
    const int count = m_replyCounts.value(tid);
    const int pages = std::max(1, (count + pageSize - 1) / pageSize);
    FakeThread thread;
    thread.tid = tid;
    thread.title = QStringLiteral("长帖定位测试 %1").arg(tid);
    thread.author = threadAuthor();
    thread.content = QStringLiteral("<p>这是一个很长的帖子，用来试验回复定位。</p>");
    thread.createdAtMs = 1'700'000'000'000;
    // Computed in 64 bits, since a large page number from the address times 20 could overflow an
    // int. Pages below 1 or past the end yield an empty list.
    const qint64 first = (qint64(page) - 1) * pageSize;
    for (qint64 index = first; page >= 1 && index < first + pageSize && index < count; ++index) {
        if (isHidden(index)) {
            continue;
        }
        FakeThreadReply reply;
        reply.pid = QString::number(pidAt(index));
        reply.author = replyAuthor(int(index));
        reply.content = QStringLiteral("<p>第 %1 楼的回复。</p>").arg(index + 1);
        reply.createdAtMs = thread.createdAtMs + qint64(index) * 60'000;
        thread.replies.append(reply);
    }
    const ThreadPageBuilder builder(thread);
    // The builder was given this page's replies alone, so it is asked for its page 1, and the
    // thread's real counts and page number are written over its own below.
    Json data = builder.nextData(1);
    Json& detail = data["props"]["pageProps"]["detail"];
    detail["thread"]["replies"] = count;
    detail["replies"]["count"] = count;
    detail["replies"]["current"] = page;
    detail["replies"]["total"] = pages;
    Json& list = detail["replies"]["list"];
    for (Json& reply : list) {
        // The floor is recovered from the pid, because hidden replies leave gaps: on page 2 the
        // first floor is 21, although page 1 listed just 19 replies.
        const int index = indexOfPid(reply["pid"].get<qint64>(), count);
        reply["floor"] = index + 1;
    }
    return ThreadPageBuilder::wrapNextData(data, thread.title);
}

void FakeReplyLocatorForum::registerRoutes(FakeForumServer& server, const QString& tidPattern)
{
    // Group 1 is the tid and group 2 the optional page, so tidPattern must not contain a capturing
    // group of its own. "/123-4.html" is page 4, "/123.html" page 1.
    server.routeRegex(
        "GET", m_endpoints.forumWebHost,
        QRegularExpression(QStringLiteral("/(") + tidPattern +
                           QStringLiteral(")(?:-(\\d+))?\\.html")),
        [this](const FakeHttpRequest& request) {
            const QString tid = request.captures.value(0);
            if (!m_replyCounts.contains(tid)) {
                return FakeHttpResponse::html(QStringLiteral("<html><body>404</body></html>"), 404);
            }
            const int page =
                request.captures.value(1).isEmpty() ? 1 : request.captures.value(1).toInt();
            // Counted before the answer is held, so a test can see that a fetch has arrived while
            // its gate is still closed.
            m_fetches[tid][page] += 1;
            FakeHttpResponse response = FakeHttpResponse::html(pageHtml(tid, page));
            if (const auto gate = m_held.value(heldKey(tid, page))) {
                response.holdUntil(gate);
            }
            return response;
        });
    server.route(
        "GET", m_endpoints.userSpaceHost, QStringLiteral("/pcmapi/pc/bbs/v1/reply/getPostPageNum"),
        [this](const FakeHttpRequest& request) {
            ++m_hintRequests;
            if (m_hintMode == FakePageHintMode::failing) {
                return FakeHttpResponse::json(Json{{"code", 500}, {"msg", "error"}}, 500);
            }
            if (m_hintMode == FakePageHintMode::raw) {
                return FakeHttpResponse::json(m_hintBody);
            }
            const QString tid = request.queryValue(QStringLiteral("tid"));
            // A pid that is not a number becomes 0 and an unknown tid has 0 replies; both end as
            // index -1 and a null "data".
            const int index = indexOfPid(request.queryValue(QStringLiteral("pid")).toLongLong(),
                                         m_replyCounts.value(tid));
            Json body = Json::object();
            body["code"] = 0;
            if (m_hintMode == FakePageHintMode::missing || index < 0) {
                body["data"] = nullptr;
            } else {
                // Index 45 is on page 3; an offset of -5 would give -2 and is raised to 1. There
                // is no upper limit, so a hint may point past the last page.
                const int page =
                    pageOfIndex(index) + (m_hintMode == FakePageHintMode::off ? m_hintOffset : 0);
                body["data"] = std::max(1, page);
            }
            return FakeHttpResponse::json(body);
        });
}
