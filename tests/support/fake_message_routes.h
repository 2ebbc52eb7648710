#pragma once

#include "fake_http_response.h"
#include "network/forum_endpoints.h"

#include <QList>
#include <QMap>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

class FakeAnswerGate;
class FakeForumServer;

// What the fake forum keeps of the signed-in user's mention feeds and private conversations.
struct FakeMessageState {
    // Route names for failNext() and holdNext().
    static inline const QString replyFeedRoute = QStringLiteral("getMentionedRemindList");
    static inline const QString lightFeedRoute = QStringLiteral("getLightRemindList");
    static inline const QString listRoute = QStringLiteral("getPmList");
    static inline const QString detailRoute = QStringLiteral("getPmDetail");
    static inline const QString sendRoute = QStringLiteral("sendPm");

    struct FeedPage {
        // The cursor that asks for this page; the first page is asked for without one.
        QString cursor;
        QList<nlohmann::ordered_json> newList;
        QList<nlohmann::ordered_json> hisList;
    };

    struct Conversation {
        qint64 sid = 0;
        // The other user.
        qint64 puid = 0;
        QString nickName;
        QString headerPic;
        std::optional<QString> certIconUrl;
        qint64 isSystem = 0;
        qint64 isBlock = 0;
        qint64 unread = 0;
        qint64 isban = 0;
        qint64 interval = 0;
        // Oldest first, each as the conversation page answers it.
        QList<nlohmann::ordered_json> messages;
        // The next request for this page of the conversation fails once (HTTP 503); 0: none.
        qint64 failPageOnce = 0;
        // Preview and time of a conversation without messages.
        QString emptyPreview;
        qint64 emptyTime = 0;

        QString preview() const;
        qint64 lastTime() const;
    };

    // The next request to the route that passes its checks gets this answer instead of the
    // forum's, and changes nothing.
    void failNext(const QString& route, const FakeHttpResponse& answer)
    {
        failures.insert(route, answer);
    }
    // The forum's own answer to the next request of the route waits for the gate.
    std::shared_ptr<FakeAnswerGate> holdNext(const QString& route);

    Conversation* conversation(qint64 puid);
    // Keeps a message at the end of the conversation under the next pmid, and answers it.
    nlohmann::ordered_json addMessage(Conversation& conversation, qint64 senderPuid,
                                      const QString& content, qint64 createTime);

    // The light and reply feeds, page by page.
    QList<FeedPage> replyPages;
    QList<FeedPage> lightPages;
    // In any order; the list answers them newest first.
    QList<Conversation> conversations;
    // The signed-in user (SignedInForum's "u" cookie names user 10086).
    qint64 loginPuid = 10086;
    // When set, the mentions and conversations are those of the account whose login cookie
    // names this puid, and any other account signed in has none; by default every account
    // signed in is answered alike.
    std::optional<QString> ownerPuid;
    QString loginNickName = QStringLiteral("演示用户");
    QString loginHeaderPic;
    qint64 nextPmid = 880000001;
    // The body of every accepted send, as sent.
    QList<QByteArray> sentBodies;

    QMap<QString, FakeHttpResponse> failures;
    QMap<QString, std::shared_ptr<FakeAnswerGate>> holds;
};

// A reply feed item with every required key and plain values.
nlohmann::ordered_json fakeMentionReplyItem(qint64 id, qint64 tid, qint64 pid,
                                            const QString& postContent);
// A light feed item with every required key, a full post and no operators.
nlohmann::ordered_json fakeMentionLightItem(qint64 id, qint64 tid, qint64 pid,
                                            const QString& content);
// A message as a conversation page answers it, without a card.
nlohmann::ordered_json fakePrivateMessage(qint64 pmid, qint64 puid, const QString& content,
                                          qint64 createTime, const QString& nickName);

// Serves the mention feeds on the forum web site and the private conversations on the
// user-space site. Every route refuses a visitor without session cookies as the forum does;
// requests whose address, content type or body differ from what the forum takes get HTTP 400.
// The conversation list route also answers the sign-in's session check (a page of one).
std::shared_ptr<FakeMessageState> registerFakeMessageRoutes(FakeForumServer& server,
                                                            const ForumEndpoints& endpoints);
