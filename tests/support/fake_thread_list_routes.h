#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

class FakeForumServer;

// What the fake forum serves as the board's thread list, pinned threads and search.
struct FakeThreadListState {
    struct Thread {
        // The row as the list answers it.
        nlohmann::ordered_json row;
        // Seconds since the Unix epoch; order of "newest publish" and "newest reply".
        qint64 publishedAt = 0;
        qint64 repliedAt = 0;
        bool essence = false;
    };

    struct SearchHit {
        QString tid;
        QString title;
        QString content;
        QString username;
        QString puid;
        qint64 replies = 0;
        qint64 lights = 0;
        qint64 recommends = 0;
        qint64 addtime = 0;
        qint64 lastPostTime = 0;
        // The forum's own words for the post time, such as "3小时前"; may be empty.
        QString addTimeDisplay;
        QString fid = QStringLiteral("788");
        QString forumName = QStringLiteral("影视区");
        // {"name", "color"} objects; none when empty.
        QList<nlohmann::ordered_json> badges;
    };

    // Mixed zones; "zoneId" 253 marks the theater rows.
    QList<Thread> threads;
    // Served without "isPinned".
    QList<nlohmann::ordered_json> pinned;
    int pageSize = 20;
    QList<SearchHit> searchHits;
    int searchPageSize = 10;
};

// The search page the forum answers for a query, sort ("sortby" value) and page.
QString fakeSearchPageHtml(const FakeThreadListState& state, const QString& q,
                           const QString& sortby, int page);

// A complete thread list row with plain values; change members as needed.
nlohmann::ordered_json fakeThreadListRow(qint64 tid, const QString& title,
                                         const QString& userName = QStringLiteral("观众甲"),
                                         qint64 zoneId = 0);

// Serves on "api." + domain the list pages ("topics/getTopicThreads", gateway 1) and the pinned
// threads ("topics/788"), and on "bbs." + domain the search page "/search" with its
// `window.$$data` script. Requests of another shape get HTTP 400.
std::shared_ptr<FakeThreadListState> registerFakeThreadListRoutes(FakeForumServer& server,
                                                                  const QString& domain);
