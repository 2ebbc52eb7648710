#pragma once

#include "network/forum_endpoints.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

class FakeAnswerGate;
class FakeForumServer;

// One user whose home the fake forum serves: the card and the four lists in the forum's shapes
// (the lists hold entries of every board; the service keeps the board's).
struct FakeUserHomeAccount {
    QString euid;
    qint64 puid = 0;
    QString nickname;
    QString avatar;
    // 2 followed, -1 not followed, 0 the viewer's own.
    int followStatus = -1;
    int isSelf = 0;
    // Further ids that open this home (another euid or puid the same person goes by).
    QStringList otherIds;
    QList<nlohmann::ordered_json> threads;
    QList<nlohmann::ordered_json> recommends;
    QList<nlohmann::ordered_json> replies;
    QList<nlohmann::ordered_json> favorites;
};

// Someone the forum knows without a home filled in yet: the home is made on its first request.
struct FakeUserHomePerson {
    qint64 puid = 0;
    // Empty when the person is known by puid only: then one is made from the puid.
    QString euid;
    QString nickname;
    QString avatar;
    int followStatus = -1;
};

struct FakeUserHomeState {
    QList<FakeUserHomeAccount> accounts;
    // Made into accounts on their first request, by euid or puid, and filled by `fillPerson`.
    QList<FakeUserHomePerson> people;
    std::function<void(FakeUserHomeAccount&)> fillPerson;
    // While set, every answer of these routes waits for the gate.
    std::shared_ptr<FakeAnswerGate> gate;

    // By euid, puid or another id; a person's home is made here on its first request. None for
    // an unknown id.
    FakeUserHomeAccount* find(const QString& id);
    FakeUserHomeAccount& add(const QString& euid, qint64 puid, const QString& nickname);

    // The page's "cardInfoData" with every key the forum sends.
    static nlohmann::ordered_json card(const FakeUserHomeAccount& account);
    // The user page: a few scripts, one starting with "window.$$data" without "=", then the data.
    static QByteArray userPage(const FakeUserHomeAccount& account);
    // A thread of the forum's list shape.
    static nlohmann::ordered_json thread(qint64 tid, const QString& title, qint64 puid,
                                         const QString& nickname, qint64 topicId = 788);
    // A reply of the forum's list shape, with its attributes in PHP form.
    static nlohmann::ordered_json reply(qint64 pid, qint64 tid, qint64 puid,
                                        const QString& username, const QString& content,
                                        const QString& attr, qint64 topicId = 788);
    // Fills an account with 70 threads, 45 replies and 40 recommends of every kind the views
    // show (other boards, spoiler titles, locked, videos, pictures, held replies, quotes);
    // `seed` keeps ids apart between accounts, `picHost` names the picture host.
    static void fillDemoLists(FakeUserHomeAccount& account, int seed, const QString& picHost);
};

// Serves, for the accounts of the state:
//   GET <user-space>/<euid or puid>                          the user page (404 for others)
//   GET <web>/pcmapi/pc/space/v1/getThreadList               ?euid&page&pageSize=30
//   GET <web>/pcmapi/pc/space/v1/getRecommendList            ?euid&page&pageSize=30
//   GET <user-space>/pcmapi/pc/space/v1/getReplyList         ?euid&maxTime&page&pageSize=20
//   GET <web>/pcmapi/pc/space/v1/getFavoritesList            ?euid&page&pageSize=30
// A malformed query gets HTTP 400, an unknown euid an empty list. Script failures, stalls and
// garbage per route through FakeForumServer::queueResponses; holds through the gate.
std::shared_ptr<FakeUserHomeState> registerFakeUserHomeRoutes(FakeForumServer& server,
                                                              const ForumEndpoints& endpoints);
