/*
 * Loads a user's home page and the lists of threads, recommends, replies and favorites that belong
 * to it. The home page is HTML: the data assigned in one of its scripts is cut out, parsed and
 * merged into a single card object. The lists arrive as JSON. The loading methods await a GET,
 * throw on a status other than 200 and pass the body to a static parser. List parsers keep the
 * entries of one board topic and also return the number of entries before that filter.
 */
#include "services/user_home/user_home_service.h"

#include "models/strict_json_lists.h"
#include "network/app_http_client.h"
#include "network/http_status_exception.h"
#include "services/thread/forum_json_request.h"
#include "utils/html/html_parser.h"
#include "utils/html/html_raw_text_scanner.h"
#include "utils/text_rules.h"

#include <cmath>
#include <limits>
#include <optional>

using namespace strict_json_reading;

namespace {

const QString spacePath = QStringLiteral("/pcmapi/pc/space/v1/");

// what names the answer in the error for a root that is not an object; text that is not JSON
// already fails in the parse.
Json parseUserHomeAnswer(QByteArrayView body, const char* what)
{
    Json root = json::parse(body);
    if (!root.is_object()) {
        throw JsonFormatException(std::string(what) + " is not a JSON object.");
    }
    return root;
}

// The member pointer picks the topic field, so one function serves both threads and replies. The
// order of the entries is kept.
template <typename Entry>
QList<Entry> boardEntries(const QList<Entry>& entries, qint64 Entry::*topic)
{
    QList<Entry> kept;
    for (const Entry& entry : entries) {
        if (entry.*topic == UserHomeService::boardTopicId) {
            kept.append(entry);
        }
    }
    return kept;
}

// Copies a root member of the page into the card, where it must have the kind given.
void copyRootMember(const Json& root, Json& card, const char* key, bool isText)
{
    const Json& value = json::member(root, key);
    if (isText ? !value.is_string() : !value.is_boolean()) {
        throw JsonFormatException("\"" + std::string(key) + "\" is missing or not " +
                                  (isText ? "a string." : "a boolean."));
    }
    // Replaces a member of the same name that the card already had.
    card[key] = value;
}

} // namespace

// The id is joined to the address path without encoding, so the digits-only rule also keeps
// separators such as "/" and "?" out of it.
bool UserHomeService::isUserId(const QString& value)
{
    return value.size() >= 1 && value.size() <= 20 && text::isDigitsOnly(value);
}

// The check is inside the coroutine, so a bad id surfaces as an exception when the task is
// awaited.
QCoro::Task<UserHome> UserHomeService::getAuthorHomeByIdentity(AuthorIdentity identity)
{
    const QString id = identity.value();
    if (!isUserId(id)) {
        throw std::invalid_argument("A user id must be 1 to 20 digits.");
    }
    const ForumEndpoints& endpoints = m_client.endpoints();
    auto getting = m_client.get(endpoints.url(endpoints.userSpaceHost, QLatin1Char('/') + id));
    const HttpResponse response = co_await std::move(getting);
    if (response.statusCode != 200) {
        throw HttpStatusException(response.statusCode,
                                  QStringLiteral("Failed to get http response."));
    }
    co_return parseUserPage(response.text());
}

QCoro::Task<UserHome> UserHomeService::getAuthorHomeByPuid(QString puid)
{
    const QString trimmed = text::trimmed(puid);
    // The identity call below would refuse a blank id as well; testing here gives it a message of
    // its own.
    if (trimmed.isEmpty()) {
        throw std::invalid_argument("puid must not be null.");
    }
    if (!isUserId(trimmed)) {
        throw std::invalid_argument("A user id must be 1 to 20 digits.");
    }
    co_return co_await getAuthorHomeByIdentity(AuthorIdentity::puid(trimmed));
}

QCoro::Task<UserHomeThreadsPage> UserHomeService::loadThreadsPage(QString euid, int page,
                                                                  ThreadListType type)
{
    const ForumEndpoints& endpoints = m_client.endpoints();
    // The same type goes to parseThreadsPage below, because the two endpoints put their lists in
    // different places in the answer.
    const QString endpoint = type == ThreadListType::post ? QStringLiteral("getThreadList")
                                                          : QStringLiteral("getRecommendList");
    const QUrl url = forum_json_request::withQuery(
        endpoints.url(endpoints.forumWebHost, spacePath + endpoint).toString(),
        {{QStringLiteral("euid"), euid},
         {QStringLiteral("page"), QString::number(page)},
         {QStringLiteral("pageSize"), QString::number(threadsPageSize)}});
    auto getting = m_client.get(url);
    const HttpResponse response = co_await std::move(getting);
    if (response.statusCode != 200) {
        throw HttpStatusException(response.statusCode, QStringLiteral("failed to load threads."));
    }
    co_return parseThreadsPage(response.body, type);
}

// parseRepliesPage returns maxTime in the same text form as this parameter, so a caller can hand
// it back with the next request.
QCoro::Task<UserHomeRepliesPage> UserHomeService::loadRepliesPage(QString euid, QString maxTime,
                                                                  int page)
{
    const ForumEndpoints& endpoints = m_client.endpoints();
    // Replies are asked of userSpaceHost, whereas threads and favorites go to forumWebHost.
    const QUrl url = forum_json_request::withQuery(
        endpoints.url(endpoints.userSpaceHost, spacePath + QStringLiteral("getReplyList"))
            .toString(),
        {{QStringLiteral("euid"), euid},
         {QStringLiteral("maxTime"), maxTime},
         {QStringLiteral("page"), QString::number(page)},
         {QStringLiteral("pageSize"), QString::number(repliesPageSize)}});
    auto getting = m_client.get(url);
    const HttpResponse response = co_await std::move(getting);
    if (response.statusCode != 200) {
        throw HttpStatusException(response.statusCode, QStringLiteral("failed to load replies."));
    }
    co_return parseRepliesPage(response.body);
}

QCoro::Task<UserHomeFavoritesPage> UserHomeService::loadFavoritesPage(QString euid, int page)
{
    const ForumEndpoints& endpoints = m_client.endpoints();
    const QUrl url = forum_json_request::withQuery(
        endpoints.url(endpoints.forumWebHost, spacePath + QStringLiteral("getFavoritesList"))
            .toString(),
        {{QStringLiteral("euid"), euid},
         {QStringLiteral("page"), QString::number(page)},
         {QStringLiteral("pageSize"), QString::number(favoritesPageSize)}});
    auto getting = m_client.get(url);
    const HttpResponse response = co_await std::move(getting);
    if (response.statusCode != 200) {
        throw HttpStatusException(response.statusCode, QStringLiteral("failed to load favorites."));
    }
    // The requested page goes along as the fallback for an answer that does not state its page.
    co_return parseFavoritesPage(response.body, page);
}

namespace {

// What a script assigns to `window.$$data`, when its trimmed text starts with that name and
// holds a "=": what follows the first "=", trimmed, less one final ";".
std::optional<QString> userPageData(const QString& script)
{
    static const QString marker = QStringLiteral("window.$$data");
    const QString content = text::trimmed(script);
    if (!content.startsWith(marker)) {
        return std::nullopt;
    }
    // The first "=" is the assignment, so any later one inside the data stays: `window.$$data =
    // {"a":"b=c"};` gives `{"a":"b=c"}`.
    const qsizetype equals = content.indexOf(QLatin1Char('='));
    if (equals < 0) {
        return std::nullopt;
    }
    QString payload = text::trimmed(content.mid(equals + 1));
    // White space left before the removed ";" does no harm, since JSON allows it after the value.
    if (payload.endsWith(QLatin1Char(';'))) {
        payload.chop(1);
    }
    return payload;
}

// Shared by the quick scan and the full parse, so both report a missing payload in the same words.
const char* const kUserPageDataMissing = "window.$$data not found in <script>";

} // namespace

// The first matching script wins and later ones are not looked at; an empty list throws like one
// without a match.
QString UserHomeService::getAuthorDataFromScripts(const QList<HtmlNode*>& scripts)
{
    for (const HtmlNode* script : scripts) {
        if (std::optional<QString> payload = userPageData(script->textContent())) {
            return std::move(*payload);
        }
    }
    throw UserPageFormatException(kUserPageDataMissing);
}

UserHome UserHomeService::parseUserPage(const QString& html)
{
    std::optional<QString> payload;
    // One pass over the text answers for ordinary pages; the full parse is the fallback.
    if (const std::optional<QStringList> scripts = HtmlRawTextScanner::scriptTexts(html)) {
        for (const QString& script : *scripts) {
            // The assignment is intended: payload stays empty until a script matches, and the
            // first match ends the loop.
            if ((payload = userPageData(script))) {
                break;
            }
        }
        // A scan that produced a list of scripts is final, so no match among them throws without
        // trying the full parse.
        if (!payload) {
            throw UserPageFormatException(kUserPageDataMissing);
        }
    } else {
        // The nodes belong to document, so it has to stay alive while the scripts are read; the
        // payload is a string of its own.
        const auto document = parseHtmlDocument(html);
        payload = getAuthorDataFromScripts(document->elementsByTagName(u"script"));
    }
    const Json root = parseUserHomeAnswer(payload->toUtf8(), "window.$$data");
    // A copy, because the root is const and the card gains five of its members. UserHome::fromJson
    // then finds everything in one object.
    Json card = requiredObject(root, "cardInfoData");
    copyRootMember(root, card, "isLogin", false);
    copyRootMember(root, card, "euid", true);
    copyRootMember(root, card, "nextPage", false);
    copyRootMember(root, card, "env", true);
    copyRootMember(root, card, "tabKey", true);
    return UserHome::fromJson(card);
}

UserHomeThreadsPage UserHomeService::parseThreadsPage(QByteArrayView body, ThreadListType type)
{
    const Json root = parseUserHomeAnswer(body, "The threads answer");
    // Posts have their list directly in data; for the other type data is an object with the list
    // in content. The pointer leads into root, which must live until the entries are read.
    const Json* list = type == ThreadListType::post
                           ? optionalList(root, "data")
                           : optionalList(requiredObject(root, "data"), "content");
    const QList<UserHomeThreadTitle> entries =
        readObjectList<UserHomeThreadTitle>(list, "data", UserHomeThreadTitle::fromJson);
    // The first value counts the entries before the filter: 20 entries with 5 on the board give 20
    // and a list of 5, so a short list is not mistaken for a short page.
    return {entries.size(), boardEntries(entries, &UserHomeThreadTitle::topicId)};
}

UserHomeRepliesPage UserHomeService::parseRepliesPage(QByteArrayView body)
{
    const Json root = parseUserHomeAnswer(body, "The replies answer");
    const Json& data = requiredObject(root, "data");
    const QList<UserHomeReply> entries =
        optionalObjectList<UserHomeReply>(data, "replyWithQuoteDtoList", UserHomeReply::fromJson);
    // maxTime has no fallback here, unlike the paging numbers of the favorites.
    return {QString::number(requiredInteger(data, "maxTime")), entries.size(),
            boardEntries(entries, &UserHomeReply::topicId)};
}

UserHomeFavoritesPage UserHomeService::parseFavoritesPage(QByteArrayView body, int requestedPage)
{
    const Json root = parseUserHomeAnswer(body, "The favorites answer");
    // Data of another kind turns into an empty object, so the result is an empty page built from
    // the fallbacks below, not an error.
    const Json data = castJsonMap(json::member(root, "data"));
    const QList<UserHomeThreadTitle> entries =
        optionalObjectList<UserHomeThreadTitle>(data, "content", UserHomeThreadTitle::fromJson);
    UserHomeFavoritesPage page;
    page.rawCount = entries.size();
    // The order of these reads matters: the total falls back to the raw count, and the page count
    // below is worked out from the total and the page size.
    page.totalElements = toInt(json::member(data, "totalElements"), page.rawCount);
    page.page = toInt(json::member(data, "page"), requestedPage);
    page.pageSize = toInt(json::member(data, "pageSize"), favoritesPageSize);
    // Written so that no sum can overflow.
    const qint64 pages =
        page.totalElements > 0 && page.pageSize > 0
            ? page.totalElements / page.pageSize + (page.totalElements % page.pageSize != 0 ? 1 : 0)
            : 1;
    // The derived count is used when the answer has no readable totalPage of its own.
    page.totalPage = toInt(json::member(data, "totalPage"), pages);
    page.threads = boardEntries(entries, &UserHomeThreadTitle::topicId);
    return page;
}

qint64 UserHomeService::toInt(const Json& value, qint64 fallback)
{
    // Must come before the integer test, which is also true for unsigned values; there a number
    // above the signed maximum would wrap to a negative one.
    if (value.is_number_unsigned()) {
        const quint64 number = value.get<quint64>();
        return number > quint64(std::numeric_limits<qint64>::max()) ? fallback : qint64(number);
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // This is 2 to the power 63, one more than the largest qint64. The upper test is therefore
        // strict, while the negative limit is itself a valid qint64 and is let through.
        constexpr double limit = 9223372036854775808.0;
        return std::isfinite(number) && number < limit && number >= -limit ? qint64(number)
                                                                           : fallback;
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 number =
            text::trimmed(json::toQString(value.get_ref<const std::string&>())).toLongLong(&ok);
        return ok ? number : fallback;
    }
    return fallback;
}

// Returns a copy, or an empty object for null, a list or a plain value, so later member lookups
// simply find nothing.
Json UserHomeService::castJsonMap(const Json& value)
{
    return value.is_object() ? value : Json::object();
}
