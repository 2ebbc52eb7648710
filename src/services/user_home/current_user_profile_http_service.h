#pragma once

#include "models/user_home/current_user_profile.h"

#include <QCoro/QCoroTask>
#include <QUrl>

class AppHttpClient;
struct ForumEndpoints;

// The signed-in user's profile from the forum's red-dot answer on the user-space site. A status
// other than 200 throws HttpStatusException, a body of the wrong shape JsonFormatException;
// transport errors pass unchanged.
class CurrentUserProfileHttpService {
public:
    explicit CurrentUserProfileHttpService(AppHttpClient& client)
        : m_client(client)
    {}
    virtual ~CurrentUserProfileHttpService() = default;

    static QUrl currentUserReddotUri(const ForumEndpoints& endpoints);

    virtual QCoro::Task<CurrentUserProfile> fetchCurrentUserProfile();

protected:
    AppHttpClient& m_client;
};

// The profile in a red-dot answer, fetched now.
CurrentUserProfile parseCurrentUserProfileFromBody(QByteArrayView body, qint64 nowMs);
// The unread private-message count in a red-dot answer; wrong shapes inside the red-dot list
// count 0, a wrong root, code or data object throws.
int parsePrivateMessageUnreadCountFromBody(QByteArrayView body);
