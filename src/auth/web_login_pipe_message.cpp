/*
 * Translates WebLoginPipeMessage values to one-line JSON and back. encode() writes the common
 * members, then whatever payload the type calls for. parse() checks the line's length, its JSON
 * shape, the version and the type before it touches a payload, because the type decides which
 * fields are read. The reading helpers signal a bad field by throwing Refusal through refuse(),
 * and parse() turns that into an empty result with a reason. Both directions share kTypeNames,
 * carriesUrl() and carriesCookie(), while their two switches have to be kept in step by hand.
 */
#include "auth/web_login_pipe_message.h"

#include "utils/json.h"

#include <QDateTime>

#include <array>
#include <utility>

namespace {

using Type = WebLoginPipeMessage::Type;
using Sender = WebLoginPipeMessage::Sender;

// Serves both directions, so a name written here is the one read back. The size is fixed: if a row
// were removed without lowering the 20, the last slot would hold Type::start with an empty name,
// and typeNamed() would then accept an empty type as start.
constexpr std::array<std::pair<Type, std::string_view>, 20> kTypeNames{{
    {Type::start, "start"},
    {Type::load, "load"},
    {Type::reload, "reload"},
    {Type::stop, "stop"},
    {Type::clearCache, "clearCache"},
    {Type::setCookie, "setCookie"},
    {Type::deleteAllCookies, "deleteAllCookies"},
    {Type::ready, "ready"},
    {Type::loadStarted, "loadStarted"},
    {Type::loadStopped, "loadStopped"},
    {Type::loadProgress, "loadProgress"},
    {Type::historyChanged, "historyChanged"},
    {Type::resourceLoaded, "resourceLoaded"},
    {Type::windowCloseRequested, "windowCloseRequested"},
    {Type::newWindowRequested, "newWindowRequested"},
    {Type::loadError, "loadError"},
    {Type::httpError, "httpError"},
    {Type::navigationRequested, "navigationRequested"},
    {Type::cookieAdded, "cookieAdded"},
    {Type::cookieRemoved, "cookieRemoved"},
}};

std::string_view nameOf(Type type)
{
    for (const auto& [known, name] : kTypeNames) {
        if (known == type) {
            return name;
        }
    }
    // A type without a row yields an empty name, which encode() would write as the type and the
    // reading side would refuse.
    return {};
}

std::optional<Type> typeNamed(std::string_view name)
{
    for (const auto& [known, knownName] : kTypeNames) {
        if (knownName == name) {
            return known;
        }
    }
    return std::nullopt;
}

// Consulted by both encode() and parse(), so "url" is written for the same types that require it
// on reading. A type added here on one side of the pipe alone would be refused by the other for
// lacking its address.
bool carriesUrl(Type type)
{
    switch (type) {
    case Type::load:
    case Type::loadStarted:
    case Type::loadStopped:
    case Type::historyChanged:
    case Type::resourceLoaded:
    case Type::newWindowRequested:
    case Type::navigationRequested:
        return true;
    default:
        return false;
    }
}

// deleteAllCookies is left out because it names no particular cookie; a message of that type has
// no payload.
bool carriesCookie(Type type)
{
    return type == Type::setCookie || type == Type::cookieAdded || type == Type::cookieRemoved;
}

// A refused message: the reason goes to the caller.
struct Refusal {
    QString reason;
};

// Being noreturn lets the readers use a value straight after its check without an else branch.
// Call it only beneath parse(), which holds the matching catch.
[[noreturn]] void refuse(const QString& reason)
{
    throw Refusal{reason};
}

// A null value counts as absent, so an explicit null in the JSON is refused just like a missing
// key. The result refers into the parsed document and must not outlive it.
const Json& required(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    if (value.is_null()) {
        refuse(QStringLiteral("no \"%1\"").arg(QLatin1String(key.data(), key.size())));
    }
    return value;
}

// The bound counts UTF-8 bytes, not characters, and is tested before the text is converted. A
// missing value becomes an empty string if optional is set; otherwise it fails the string check
// and is refused as "not text".
QString boundedText(const Json& object, std::string_view key, qsizetype maxBytes,
                    bool optional = false)
{
    const Json& value = json::member(object, key);
    if (value.is_null() && optional) {
        return QString();
    }
    if (!value.is_string()) {
        refuse(QStringLiteral("\"%1\" is not text").arg(QLatin1String(key.data(), key.size())));
    }
    const std::string& text = value.get_ref<const std::string&>();
    if (static_cast<qsizetype>(text.size()) > maxBytes) {
        refuse(QStringLiteral("\"%1\" is too long").arg(QLatin1String(key.data(), key.size())));
    }
    return json::toQString(text);
}

// A missing flag reads as false. Other types are refused rather than converted, so neither 1 nor
// "true" passes for true.
bool flag(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    if (value.is_null()) {
        return false;
    }
    if (!value.is_boolean()) {
        refuse(QStringLiteral("\"%1\" is not a flag").arg(QLatin1String(key.data(), key.size())));
    }
    return value.get<bool>();
}

// Both bounds are inclusive, and max must not be negative because it is cast to unsigned below. A
// number written with a fraction, such as 5.0, is refused. The unsigned check matters for a value
// like 18446744073709551615: converted to qint64 it would turn into -1, which is a legal window x.
qint64 integer(const Json& value, qint64 min, qint64 max, const char* what)
{
    if (!value.is_number_integer()) {
        refuse(QStringLiteral("%1 is not an integer").arg(QLatin1String(what)));
    }
    // Unsigned values beyond the signed range are refused before the conversion.
    if (value.is_number_unsigned() && value.get<quint64>() > static_cast<quint64>(max)) {
        refuse(QStringLiteral("%1 is out of range").arg(QLatin1String(what)));
    }
    const qint64 number = value.get<qint64>();
    if (number < min || number > max) {
        refuse(QStringLiteral("%1 is out of range").arg(QLatin1String(what)));
    }
    return number;
}

// A missing or overlong "url" refuses the message, but text that is empty or does not parse gives
// an empty QUrl instead. That is how the empty string encode() writes for an overlong address
// arrives as no address.
QUrl readUrl(const Json& object)
{
    const QString text = boundedText(object, "url", WebLoginPipeMessage::kMaxUrlBytes);
    // The writer sends the encoded form; anything that does not read back is no address.
    const QUrl url = QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QNetworkCookie readCookie(const Json& object)
{
    const Json& cookie = required(object, "cookie");
    if (!cookie.is_object()) {
        refuse(QStringLiteral("the cookie is not an object"));
    }
    const QByteArray name =
        boundedText(cookie, "name", WebLoginPipeMessage::kMaxCookieBytes).toUtf8();
    const QByteArray value =
        boundedText(cookie, "value", WebLoginPipeMessage::kMaxCookieBytes).toUtf8();
    // Each part was bounded alone above, so the sum needs its own check: a name of 3000 bytes and
    // a value of 2000 both pass singly, yet their 5000 bytes exceed the 4096 allowed together.
    if (name.isEmpty() || name.size() + value.size() > WebLoginPipeMessage::kMaxCookieBytes) {
        refuse(QStringLiteral("the cookie's name is empty or the cookie too long"));
    }
    QNetworkCookie result(name, value);
    result.setDomain(
        boundedText(cookie, "domain", WebLoginPipeMessage::kMaxCookieScopeBytes, true));
    result.setPath(boundedText(cookie, "path", WebLoginPipeMessage::kMaxCookieScopeBytes, true));
    result.setSecure(flag(cookie, "secure"));
    result.setHttpOnly(flag(cookie, "httpOnly"));
    // Without "expiresMs" no expiration date is set, which leaves a session cookie. This mirrors
    // cookieJson(), which omits the key for session cookies.
    const Json& expires = json::member(cookie, "expiresMs");
    if (!expires.is_null()) {
        // Years 1 to 9999: what a date holds.
        constexpr qint64 kMin = -62135596800000;
        constexpr qint64 kMax = 253402300799999;
        result.setExpirationDate(
            QDateTime::fromMSecsSinceEpoch(integer(expires, kMin, kMax, "the expiry"), Qt::UTC));
    }
    return result;
}

// Name and value are raw bytes in QNetworkCookie. Going through fromUtf8() replaces invalid
// sequences with the replacement character, so the JSON holds valid text, though such bytes do not
// come back unchanged.
Json cookieJson(const QNetworkCookie& cookie)
{
    Json json = Json::object();
    json["name"] = QString::fromUtf8(cookie.name()).toStdString();
    json["value"] = QString::fromUtf8(cookie.value()).toStdString();
    json["domain"] = cookie.domain().toStdString();
    json["path"] = cookie.path().toStdString();
    json["secure"] = cookie.isSecure();
    json["httpOnly"] = cookie.isHttpOnly();
    if (!cookie.isSessionCookie() && cookie.expirationDate().isValid()) {
        json["expiresMs"] = cookie.expirationDate().toMSecsSinceEpoch();
    }
    return json;
}

// The endpoints and the user agent are required. The window and the parent window are optional,
// and when absent keep the defaults of StartOptions: an empty rectangle and 0.
WebLoginPipeMessage::StartOptions readStart(const Json& object)
{
    WebLoginPipeMessage::StartOptions start;
    const Json& endpoints = required(object, "endpoints");
    if (!endpoints.is_object()) {
        refuse(QStringLiteral("the endpoints are not an object"));
    }
    start.endpoints = ForumEndpoints::fromJson(endpoints);
    // Two bounds in different units: at most 512 * 4 = 2048 bytes before conversion, then at most
    // 512 UTF-16 units after it. A UTF-16 unit needs no more than three bytes of UTF-8, so the
    // byte bound turns away no text that the second check would accept.
    start.userAgent = boundedText(object, "userAgent", WebLoginPipeMessage::kMaxUserAgentChars * 4);
    if (start.userAgent.size() > WebLoginPipeMessage::kMaxUserAgentChars) {
        refuse(QStringLiteral("the user agent is too long"));
    }
    const Json& window = json::member(object, "window");
    if (!window.is_null()) {
        if (!window.is_object()) {
            refuse(QStringLiteral("the window is not an object"));
        }
        // Once a window is given, its four members are required. Position may be negative, as on a
        // screen left of the main one, but width and height start at 1, so a geometry that was
        // received is not empty.
        constexpr int kMax = WebLoginPipeMessage::kMaxWindowCoordinate;
        const auto x = static_cast<int>(integer(required(window, "x"), -kMax, kMax, "x"));
        const auto y = static_cast<int>(integer(required(window, "y"), -kMax, kMax, "y"));
        const auto width =
            static_cast<int>(integer(required(window, "width"), 1, kMax, "the width"));
        const auto height =
            static_cast<int>(integer(required(window, "height"), 1, kMax, "the height"));
        start.geometry = QRect(x, y, width, height);
    }
    const Json& transientFor = json::member(object, "transientFor");
    if (!transientFor.is_null()) {
        // A native window id as decimal digits: JSON numbers lose the top bits.
        const QString digits = boundedText(object, "transientFor", 20);
        // Twenty characters suffice for the largest 64-bit value, 18446744073709551615. Twenty
        // nines also fit the length but overflow, and the conversion reports that through ok, as
        // it does for empty text.
        bool ok = false;
        start.transientFor = digits.toULongLong(&ok);
        if (!ok) {
            refuse(QStringLiteral("the parent window is not a number"));
        }
    }
    return start;
}

} // namespace

// Applies the limits readCookie() enforces, measured in the same UTF-8 bytes. encode() does not
// check them itself, so ask here first: a cookie beyond them makes parse() refuse the message, and
// a refused message fails the WebLoginPipeReader at the other end for good.
bool WebLoginPipeMessage::canCarry(const QNetworkCookie& cookie)
{
    return !cookie.name().isEmpty() &&
           cookie.name().size() + cookie.value().size() <= kMaxCookieBytes &&
           cookie.domain().toUtf8().size() <= kMaxCookieScopeBytes &&
           cookie.path().toUtf8().size() <= kMaxCookieScopeBytes;
}

// Depends on the order of the enumerators: whatever is declared before ready comes from the
// program. deleteAllCookies is 6 and ready is 7, so the first belongs to the program and the
// second to the helper. A new command must therefore be declared above ready.
WebLoginPipeMessage::Sender WebLoginPipeMessage::senderOf(Type type)
{
    return static_cast<int>(type) < static_cast<int>(Type::ready) ? Sender::program
                                                                  : Sender::helper;
}

QByteArray WebLoginPipeMessage::encode() const
{
    Json json = Json::object();
    json["v"] = kVersion;
    json["type"] = std::string(nameOf(type));
    if (carriesUrl(type)) {
        // An address too long to be read (a big data: address) goes as none.
        const QByteArray encoded = url.toEncoded();
        json["url"] = encoded.size() <= kMaxUrlBytes ? encoded.toStdString() : std::string();
    }
    if (carriesCookie(type)) {
        json["cookie"] = cookieJson(cookie);
    }
    switch (type) {
    case Type::loadProgress:
        json["progress"] = progress;
        break;
    case Type::httpError:
        // An unknown status is left out rather than sent as 0, since parse() accepts 0 as a real
        // value and maps a missing key to an empty optional.
        if (statusCode) {
            json["status"] = *statusCode;
        }
        break;
    case Type::navigationRequested:
        json["mainFrame"] = mainFrame;
        break;
    case Type::start:
        json["endpoints"] = start.endpoints.toJson();
        json["userAgent"] = start.userAgent.toStdString();
        // An empty rectangle has to be omitted, because readStart() refuses a width or height
        // below 1.
        if (!start.geometry.isEmpty()) {
            json["window"] = Json{{"x", start.geometry.x()},
                                  {"y", start.geometry.y()},
                                  {"width", start.geometry.width()},
                                  {"height", start.geometry.height()}};
        }
        if (start.transientFor != 0) {
            json["transientFor"] = std::to_string(start.transientFor);
        }
        break;
    default:
        break;
    }
    // JSON escapes line breaks inside strings, so page-supplied text cannot end the line early;
    // the newline added here is what WebLoginPipeReader splits on.
    return json::dump(json) + '\n';
}

// `error` is written on failure alone and keeps its old content on success. Members that the type
// does not use are ignored, not refused.
std::optional<WebLoginPipeMessage> WebLoginPipeMessage::parse(QByteArrayView line, Sender from,
                                                              QString* error)
{
    try {
        // Tested before parsing, so the work spent on one line is bounded whatever it contains.
        if (line.size() > kMaxLineBytes) {
            refuse(QStringLiteral("the line is too long"));
        }
        const Json json = json::tryParse(line);
        if (json.is_discarded() || !json.is_object()) {
            refuse(QStringLiteral("not a JSON object"));
        }
        const Json& version = json::member(json, "v");
        if (!version.is_number_integer() || version.get<qint64>() != kVersion) {
            refuse(QStringLiteral("not version %1").arg(kVersion));
        }
        const Json& typeName = json::member(json, "type");
        const std::optional<Type> type =
            typeName.is_string() ? typeNamed(typeName.get_ref<const std::string&>()) : std::nullopt;
        // A known type from the wrong side gets the same refusal as an unknown one, so a helper
        // cannot send start, nor the program cookieAdded.
        if (!type || senderOf(*type) != from) {
            refuse(QStringLiteral("an unknown message type"));
        }
        WebLoginPipeMessage message;
        message.type = *type;
        if (carriesUrl(*type)) {
            message.url = readUrl(json);
        }
        if (carriesCookie(*type)) {
            message.cookie = readCookie(json);
        }
        switch (*type) {
        case Type::loadProgress:
            message.progress =
                static_cast<int>(integer(required(json, "progress"), 0, 100, "the progress"));
            break;
        case Type::httpError:
            if (const Json& status = json::member(json, "status"); !status.is_null()) {
                message.statusCode = static_cast<int>(integer(status, 0, 999, "the status"));
            }
            break;
        case Type::navigationRequested:
            message.mainFrame = flag(json, "mainFrame");
            break;
        case Type::start:
            message.start = readStart(json);
            break;
        default:
            break;
        }
        return message;
    } catch (const Refusal& refusal) {
        if (error) {
            *error = refusal.reason;
        }
    } catch (const std::exception& failure) {
        // Catches what the JSON library or other called code throws, so that such a failure is
        // also reported as a refused message instead of reaching the caller.
        if (error) {
            *error = QString::fromUtf8(failure.what());
        }
    }
    return std::nullopt;
}
