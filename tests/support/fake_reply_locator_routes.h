#pragma once

#include "network/forum_endpoints.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <memory>

class FakeAnswerGate;
class FakeForumServer;
struct FakeThreadAuthor;

// What the forum's reply page hint service answers.
enum class FakePageHintMode {
    right,   // the reply's page
    off,     // the reply's page moved by the offset (at least 1)
    missing, // {"data": null}
    failing, // HTTP 500
    raw,     // the body given to setHintBody, as JSON
};

// Long threads for the reply page locator, made page by page on request: reply i has the pid
// firstPid + 2i + 3(i / 5), so the pid sequence has gaps; every reply whose index is 19 modulo
// 37 is hidden (counted, never listed), some of them at the end of a page. Serves the thread
// pages on the forum host and the page hint on the user-space host, counts the page fetches and
// can hold one page's answer until a gate opens.
class FakeReplyLocatorForum {
public:
    static constexpr int pageSize = 20;
    static constexpr qint64 firstPid = 50'000'000;

    explicit FakeReplyLocatorForum(ForumEndpoints endpoints);

    // A thread of that many pages (its last page full).
    void addThread(const QString& tid, int pageCount);
    int replyCount(const QString& tid) const;

    static qint64 pidAt(int index);
    static bool isHidden(int index);
    static int pageOfIndex(int index) { return index / pageSize + 1; }
    // The index of the first listed reply on the page.
    static int firstListedIndex(int page);

    void setHintMode(FakePageHintMode mode, int offset = 0);
    // Answers every hint request with this body (mode raw).
    void setHintBody(QByteArray body);
    // Holds the answers for that page until the gate is released.
    void holdPage(const QString& tid, int page, std::shared_ptr<FakeAnswerGate> gate);

    // Page fetches of the thread so far, and of one page.
    int pageFetches(const QString& tid) const;
    int pageFetches(const QString& tid, int page) const;
    int hintRequests() const { return m_hintRequests; }
    void resetCounts();

    // Who wrote the threads, and reply i.
    static FakeThreadAuthor threadAuthor();
    static FakeThreadAuthor replyAuthor(int index);

    // The page HTML, built for this request only.
    QString pageHtml(const QString& tid, int page) const;

    // Serves the threads whose tids match tidPattern (digits only by default); register after
    // other thread routes so that these tids answer from here.
    void registerRoutes(FakeForumServer& server,
                        const QString& tidPattern = QStringLiteral("\\d+"));

private:
    ForumEndpoints m_endpoints;
    QHash<QString, int> m_replyCounts;
    QHash<QString, QMap<int, int>> m_fetches;
    QHash<QString, std::shared_ptr<FakeAnswerGate>> m_held;
    FakePageHintMode m_hintMode = FakePageHintMode::right;
    int m_hintOffset = 0;
    QByteArray m_hintBody;
    int m_hintRequests = 0;
};
