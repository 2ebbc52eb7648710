#pragma once

#include "network/forum_endpoints.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

class FakeAnswerGate;
class FakeForumServer;

// The follower reminders that the fake forum keeps for the signed-in user.
struct FakeFollowerState {
    // Newest first; the first newCount are new, the rest earlier ones.
    QList<nlohmann::ordered_json> reminders;
    int newCount = 0;
    int pageSize = 15;
    // While set, the answers wait for the gate.
    std::shared_ptr<FakeAnswerGate> gate;

    // A reminder of the forum's shape.
    static nlohmann::ordered_json reminder(qint64 id, qint64 updateTime, const QString& username,
                                           bool mutual = false, const QString& header = {},
                                           const QString& formatTime = QStringLiteral("1小时前"));
    // Adds count reminders with ids from firstId on, an hour apart, every third one mutual.
    void addReminders(qint64 firstId, int count, const QString& domain);
};

// Serves "bplapi/inmail/msg/v1/getBuddyRemindList" on the games API: the query "plat" = 1,
// "pageStr" (empty for the first page, then "p2", "p3", ...) and "puid", in this order. A page
// holds pageSize reminders: those among the first newCount in "newList", the others in
// "hisList". A visitor without session cookies is refused the way the forum refuses them, a
// puid other than the login's gets HTTP 403, a malformed query HTTP 400.
std::shared_ptr<FakeFollowerState> registerFakeFollowerRoutes(FakeForumServer& server,
                                                              const ForumEndpoints& endpoints);
