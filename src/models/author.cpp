/*
 * Builds an Author from a JSON object and writes it back as one. Both factories share readAuthor;
 * forThread also passes two flags through parseBool without keeping them. The "url" member is
 * checked on reading but is not part of what toJson writes.
 */
#include "models/author.h"

#include "models/model_parsing.h"

#include <stdexcept>

using model_parsing::parseBool;
using model_parsing::parseString;

namespace {

QUrl parseUri(const QString& text)
{
    // Tolerant mode lets QUrl repair some malformed input before judging it. QUrl reports an empty
    // address as invalid, so empty text is exempted below and yields an empty URL.
    const QUrl url(text, QUrl::TolerantMode);
    if (!text.isEmpty() && !url.isValid()) {
        throw std::invalid_argument("Invalid URI: " + text.toStdString());
    }
    return url;
}

Author readAuthor(const Json& map)
{
    Author author;
    author.puid = parseString(json::member(map, "puid"));
    author.puname = parseString(json::member(map, "puname"));
    author.euid = parseString(json::member(map, "euid"));
    // Parsed only for the exception a malformed address raises; Author has no field for the
    // result.
    parseUri(parseString(json::member(map, "url")));
    author.header = parseUri(parseString(json::member(map, "header")));
    const Json& adminsInfo = json::member(map, "adminsInfo");
    if (adminsInfo.is_string()) {
        author.adminsInfo = json::toQString(adminsInfo.get_ref<const std::string&>());
    } else if (!adminsInfo.is_null()) {
        throw std::invalid_argument("adminsInfo is not a text");
    }
    return author;
}

} // namespace

Author Author::forReply(const Json& map)
{
    return readAuthor(map);
}

Author Author::forThread(const Json& map)
{
    Author author = readAuthor(map);
    parseBool(json::member(map, "isBlacked"));
    parseBool(json::member(map, "isAdmin"));
    return author;
}

Json Author::toJson() const
{
    Json json = Json::object();
    json["puname"] = json::toStd(puname);
    json["puid"] = json::toStd(puid);
    json["euid"] = json::toStd(euid);
    json["header"] = header.toString().toStdString();
    // An absent value is written as null, which readAuthor reads back as absent.
    json["adminsInfo"] = adminsInfo ? Json(json::toStd(*adminsInfo)) : Json();
    return json;
}
