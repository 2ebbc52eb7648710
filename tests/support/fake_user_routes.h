#pragma once

#include "network/forum_endpoints.h"

#include <QString>

#include <memory>

class FakeForumServer;

// The signed-in visitor as the fake forum knows them: the profile and the unread counts that
// the red-dot answer of the user-space site and the unread schema of the games API report.
struct FakeUserState {
    QString username = QStringLiteral("演示用户");
    QString avatarUrl;
    qint64 euid = 1234567890123;
    int lightCount = 0;
    int followCount = 0;
    int replyCount = 0;
    int privateMessageCount = 0;
};

// Serves "/pcmapi/pc/space/v1/getReddot" on the user-space site and the unread schema on the
// games API. A visitor without session cookies is refused the way the forum refuses them; the
// schema also wants the puid query.
std::shared_ptr<FakeUserState> registerFakeUserRoutes(FakeForumServer& server,
                                                      const ForumEndpoints& endpoints);
