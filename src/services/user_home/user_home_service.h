#pragma once

#include "models/author_identity.h"
#include "models/user_home/user_home.h"
#include "models/user_home/user_home_pages.h"
#include "utils/json.h"

#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <stdexcept>

class AppHttpClient;
class HtmlNode;

// The user page holds no `window.$$data` script.
class UserPageFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A user's home and lists from the forum: the user page of the user-space site (its data sits
// in a script that assigns it to `window.$$data`) and the list endpoints of the web and
// user-space sites. Keeps no state. Failures are thrown with English texts and reach the caller
// unchanged: std::invalid_argument for an id that is not 1 to 20 digits (before any request),
// HttpStatusException for a status other than 200, UserPageFormatException, the JSON layer's
// errors, JsonFormatException and PhpSerializedFormatException of the readers, transport errors.
// One entry that breaks a rule fails its whole page. Lists keep only the board's entries;
// rawCount counts them all.
class UserHomeService {
public:
    static constexpr qint64 boardTopicId = 788;
    static constexpr int threadsPageSize = 30;
    static constexpr int repliesPageSize = 20;
    static constexpr int favoritesPageSize = 30;

    explicit UserHomeService(AppHttpClient& client)
        : m_client(client)
    {}
    virtual ~UserHomeService() = default;

    UserHomeService(const UserHomeService&) = delete;
    UserHomeService& operator=(const UserHomeService&) = delete;

    virtual QCoro::Task<UserHome> getAuthorHomeByIdentity(AuthorIdentity identity);
    // Trims the puid; a blank one fails at once.
    QCoro::Task<UserHome> getAuthorHomeByPuid(QString puid);
    virtual QCoro::Task<UserHomeThreadsPage> loadThreadsPage(QString euid, int page,
                                                             ThreadListType type);
    virtual QCoro::Task<UserHomeRepliesPage> loadRepliesPage(QString euid, QString maxTime,
                                                             int page);
    virtual QCoro::Task<UserHomeFavoritesPage> loadFavoritesPage(QString euid, int page);

    // The JSON text assigned by the first script whose trimmed text starts with
    // "window.$$data" and holds a "=": what follows the first "=", trimmed, less one final ";".
    // Throws UserPageFormatException when no script qualifies.
    static QString getAuthorDataFromScripts(const QList<HtmlNode*>& scripts);

    // The readers of the answers, as the calls above use them.
    static UserHome parseUserPage(const QString& html);
    static UserHomeThreadsPage parseThreadsPage(QByteArrayView body, ThreadListType type);
    static UserHomeRepliesPage parseRepliesPage(QByteArrayView body);
    static UserHomeFavoritesPage parseFavoritesPage(QByteArrayView body, int requestedPage);

    // An integer as it is, another number truncated toward zero, a text trimmed and read as a
    // decimal integer; the fallback for anything else and for values beyond 64 bits.
    static qint64 toInt(const Json& value, qint64 fallback);
    // The value when it is a map, else an empty map.
    static Json castJsonMap(const Json& value);

    // 1 to 20 ASCII digits: what may stand for a user in a path.
    static bool isUserId(const QString& value);

protected:
    AppHttpClient& m_client;
};
