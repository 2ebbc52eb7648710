#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

class FakeAnswerGate;
class FakeForumServer;

// What the fake forum remembers of the reply lights, favourites, recommends and reports it was
// sent. Keys of lights are "puid|tid|pid". Favourites, recommends and downvotes belong to the
// visitor: keys are "<user>|tid" for a signed-in visitor (the user id of the "u" cookie) and
// the bare tid for a visitor without one.
struct FakeThreadActionState {
    static QString userKey(const QString& user, const QString& tid)
    {
        return user.isEmpty() ? tid : user + QLatin1Char('|') + tid;
    }

    QSet<QString> litReplies;
    QSet<QString> unlitReplies;
    // Reply authors' puids by pid: lighting or unlighting one's own reply is refused.
    QHash<QString, QString> replyAuthors;
    // While set, the answers of light, unlight and cancel light wait for the gate.
    std::shared_ptr<FakeAnswerGate> lightGate;
    QSet<QString> collectedTids;
    QSet<QString> recommendedTids;
    QSet<QString> downvotedTids;
    QList<nlohmann::ordered_json> reports;
};

// Serves the light, unlight and cancel-light calls on the API gateway, the favourite status and
// favourite calls, the recommend call, and the thread and reply reports on the forum web site.
// Malformed requests get HTTP 400.
std::shared_ptr<FakeThreadActionState> registerFakeThreadActionRoutes(FakeForumServer& server,
                                                                      const QString& domain);
