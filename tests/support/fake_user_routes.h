#pragma once

#include "network/forum_endpoints.h"

#include <QMap>
#include <QString>

#include <memory>

class FakeAnswerGate;
class FakeForumServer;

struct FakeHttpRequest;

// One account as the fake forum knows it: the profile and the unread counts that the red-dot
// answer of the user-space site and the unread schema of the games API report.
struct FakeUserAccount {
    QString username = QStringLiteral("演示用户");
    QString avatarUrl;
    qint64 euid = 1234567890123;
    int lightCount = 0;
    int followCount = 0;
    int replyCount = 0;
    int privateMessageCount = 0;
    // While set, this account's red-dot or schema answers wait for the gate.
    std::shared_ptr<FakeAnswerGate> reddotGate;
    std::shared_ptr<FakeAnswerGate> schemaGate;
};

// The signed-in visitors: the fields of the state itself are the account of every login not
// listed in otherAccounts (keyed by the puid that the login's cookies carry).
struct FakeUserState : FakeUserAccount {
    QMap<QString, FakeUserAccount> otherAccounts;

    // The puid of the request's login cookies (the first digits-only one of uid, puid, u and
    // g, cut at "|"), or an empty text.
    static QString loginPuid(const FakeHttpRequest& request);
    const FakeUserAccount& accountFor(const FakeHttpRequest& request) const;
};

// Serves "/pcmapi/pc/space/v1/getReddot" on the user-space site and the unread schema on the
// games API, each for the account of the request's login. A visitor without session cookies is
// refused the way the forum refuses them; the schema also wants the puid query, and answers
// HTTP 403 to a puid other than the login's.
std::shared_ptr<FakeUserState> registerFakeUserRoutes(FakeForumServer& server,
                                                      const ForumEndpoints& endpoints);
