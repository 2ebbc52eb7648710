#pragma once

#include "models/author_identity.h"
#include "navigation/mention_tab.h"

#include <QString>

#include <optional>

struct ThreadDetailLocationOptions {
    int page = 1;
    std::optional<QString> targetPid;
    std::optional<QString> onlyEuid;
    std::optional<QString> onlyPuid;
};

struct UserHomeIdentityOptions {
    std::optional<QString> euid;
    std::optional<QString> puid;
};

// Builds every location of the program and parses every route value. Builders never throw:
// invalid arguments give no location and one log line.
class AppRoutes {
public:
    static QString threadDetailPathForTid(const QString& tid);
    // None when both author filters are given.
    static std::optional<QString> threadDetailLocation(const QString& tid,
                                                       const ThreadDetailLocationOptions& options);
    static std::optional<QString> threadDetailLocation(const QString& tid)
    {
        return threadDetailLocation(tid, ThreadDetailLocationOptions());
    }
    // The typed ids first (exactly one), else the raw id inferred; none when neither gives one.
    static std::optional<QString> userHomeLocation(const std::optional<QString>& rawId,
                                                   const UserHomeIdentityOptions& options = {});
    static QString messagesLocation(MentionTab tab);
    static QString
    privateMessageDetailLocation(qint64 puid, const std::optional<QString>& title = std::nullopt,
                                 const std::optional<QString>& avatar = std::nullopt);
    static QString editThreadLocation(const QString& tid);

    static int parseThreadPage(const std::optional<QString>& value);
    static std::optional<qint64> parsePositiveInt(const std::optional<QString>& value);
    static std::optional<AuthorIdentity>
    parseThreadAuthorIdentity(const std::optional<QString>& onlyEuid,
                              const std::optional<QString>& onlyPuid);
    static std::optional<AuthorIdentity>
    parseUserHomeIdentity(const std::optional<QString>& value,
                          const std::optional<QString>& rawType = std::nullopt);
    static MentionTab parseMessagesTab(const std::optional<QString>& value);

    // One path segment or query value, percent-encoded.
    static QString encodeComponent(const QString& value);
};
