#pragma once

#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

class FakeForumServer;

// Thread pages as the forum web site serves them (the page HTML with its __NEXT_DATA__
// JSON) and the sub-reply API's answers, for tests, benchmarks and the demo forum.

struct FakeThreadAuthor {
    QString puid;
    QString euid;
    QString name;
    QString avatar;
};

struct FakeThreadReply {
    QString pid;
    FakeThreadAuthor author;
    QString content;
    qint64 createdAtMs = 0;
    QString location;
    QString client = QStringLiteral("ANDROID");
    int lights = 0;
    bool hidden = false;
    bool deleted = false;
    bool selfDeleted = false;
    bool auditing = false;
    // The page data gives no floor number for the reply (the forum leaves it out at times).
    bool withoutFloor = false;
    // The reply this one answers; empty for none.
    QString quotePid;
    QString video;
    QString videoCover;
};

struct FakeThread {
    QString tid;
    int topicId = 788;
    QString title;
    FakeThreadAuthor author;
    QString content;
    qint64 createdAtMs = 0;
    QString location;
    QString client = QStringLiteral("PC");
    int recommend = 0;
    int read = 0;
    bool hasVideo = false;
    QString video;
    QString videoCover;
    // In floor order; floor n is replies[n - 1].
    QList<FakeThreadReply> replies;
    // The lighted replies, in the order shown.
    QStringList lightPids;
};

// The kinds of broken page data a reader must survive.
enum class ThreadPageBreak {
    noScript,
    scriptNotJson,
    propsMissing,
    pagePropsNotObject,
    detailMissing,
    threadMissing,
    threadNotObject,
    repliesMissing,
    repliesNotObject,
    countMissing,
    countAsFraction, // 40.0
    countAsText,     // "40"
    lightsMissing,
    lightsNotList,
    lightNotObject,
    replyListMissing,
    replyNotObject,
    mainWithoutAuthor,
    replyWithoutAuthor,
    replyAuthorNotObject,
    quoteWithoutAuthor,
    replyTimeOutOfRange,
    mainTimeOutOfRange,
};

class ThreadPageBuilder {
public:
    static constexpr int pageSize = 20;
    static constexpr int subReplyPageSize = 20;

    explicit ThreadPageBuilder(FakeThread thread);

    const FakeThread& thread() const { return m_thread; }

    // Numbers and flags as text ("40", "1"), as the forum sometimes sends them; replies.count
    // stays an integer.
    ThreadPageBuilder& setNumbersAsText(bool numbersAsText);
    // Leaves out the server-rendered post markup that real pages carry besides their JSON.
    ThreadPageBuilder& setRenderedBody(bool renderedBody);

    // The replies of all authors, or of the author whose puid or euid is authorId.
    QList<const FakeThreadReply*> replies(const QString& authorId = {}) const;
    int pageCount(const QString& authorId = {}) const;

    Json threadJson() const;
    // floor is the reply's position in the whole thread, from 1.
    Json replyJson(const FakeThreadReply& reply, int floor) const;
    Json nextData(int page, const QString& authorId = {}) const;
    QString pageHtml(int page, const QString& authorId = {}) const;
    QString brokenPageHtml(ThreadPageBreak fault) const;

    // The answer of "/api/v2/reply/reply": the replies that answer pid, a page at a time.
    Json subReplyPage(const QString& pid, int page) const;

    // A complete page around the page data, with the JSON escaped as Next.js does.
    static QString wrapNextData(const Json& nextData, const QString& title,
                                const QString& renderedBody = {});
    static void applyBreak(Json& nextData, ThreadPageBreak fault);

private:
    Json number(qint64 value) const;
    Json flag(bool value) const;
    Json authorJson(const FakeThreadAuthor& author) const;
    int floorOf(const QString& pid) const;

    FakeThread m_thread;
    bool m_numbersAsText = false;
    bool m_renderedBody = true;
};

// A generated thread: pids with gaps, four authors taking turns with the thread's author,
// every ninth reply hidden, every thirteenth deleted, every fifth one answering an earlier
// reply, three lighted replies. postChars sets the rough length of each post's HTML.
FakeThread generateFakeThread(const QString& tid, int replyCount, int postChars = 200);

// A thread for the sub-reply pages: its first reply has `answers` answers (a second page from
// 21 on); the first answer has two answers of its own, and the first of those one more.
// Pids start at tid * 100 + 1 and follow the floors.
FakeThread generateReplyChainThread(const QString& tid, int answers);

// Post HTML that looks like the forum's: Chinese paragraphs, styled spans, links, images,
// quotes; about `chars` characters long.
QString fakePostHtml(int seed, int chars);

// Serves the threads' pages ("/<tid>[_<author id>][-<page>].html") and their sub-replies
// ("/api/v2/reply/reply") on the forum host; unknown threads answer 404.
void registerThreadRoutes(FakeForumServer& server, const QString& forumHost,
                          const QList<ThreadPageBuilder>& threads);
