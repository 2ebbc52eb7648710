/*
 * Reads one page of follower reminders and writes it back. fromPayload checks that the data is an
 * object, then hands each field to its own reader; a reader that throws ends the whole read, so no
 * half-filled page gets out. toJson writes the two lists under fixed keys, whichever spelling they
 * were read from.
 */
#include "models/message/message_follower_list.h"

#include "models/strict_json_reading.h"
#include "utils/text_rules.h"

namespace {

// An absent, null or unknown value falls through the type checks to the throw at the end. The text
// " TRUE " gives true and "yes" throws.
bool readHasNextPage(const Json& data)
{
    const auto found = data.find("hasNextPage");
    if (found != data.end()) {
        const Json& value = *found;
        if (value.is_boolean()) {
            return value.get<bool>();
        }
        if (value.is_number()) {
            return value.get<double>() != 0;
        }
        if (value.is_string()) {
            const QString text = text::trimmed(json::toQString(value.get<std::string>())).toLower();
            if (text == QLatin1String("true") || text == QLatin1String("1")) {
                return true;
            }
            if (text == QLatin1String("false") || text == QLatin1String("0") || text.isEmpty()) {
                return false;
            }
        }
    }
    throw JsonFormatException("Invalid follower list field: hasNextPage.");
}

// Unlike hasNextPage, an absent key is accepted here, but a null one is present and not a string,
// so it throws.
QString readPageStr(const Json& data)
{
    const auto found = data.find("pageStr");
    if (found == data.end()) {
        return {};
    }
    if (!found->is_string()) {
        throw JsonFormatException("Invalid follower list field: pageStr.");
    }
    return text::trimmed(json::toQString(found->get<std::string>()));
}

QList<SingleFollower> readFollowers(const Json& list)
{
    QList<SingleFollower> followers;
    if (!list.is_array()) {
        return followers;
    }
    for (const Json& element : list) {
        if (element.is_object()) {
            followers.append(SingleFollower::fromJson(element));
        }
    }
    return followers;
}

Json writeFollowers(const QList<SingleFollower>& followers)
{
    Json list = Json::array();
    for (const SingleFollower& follower : followers) {
        list.push_back(follower.toJson());
    }
    return list;
}

} // namespace

MessageFollowerList MessageFollowerList::fromPayload(const Json& data)
{
    strict_json_reading::requireObject(data, "The follower list");
    MessageFollowerList page;
    page.hasNextPage = readHasNextPage(data);
    page.pageStr = readPageStr(data);
    page.newList = readFollowers(json::member(data, "newList"));
    // Only a null falls back to the second spelling. If hisList is a text, for example, the result
    // is an empty list and hislist is not looked at.
    const Json& history = json::member(data, "hisList");
    page.hisList = readFollowers(history.is_null() ? json::member(data, "hislist") : history);
    return page;
}

Json MessageFollowerList::toJson() const
{
    Json json = Json::object();
    json["hasNextPage"] = hasNextPage;
    json["pageStr"] = json::toStd(pageStr);
    json["newList"] = writeFollowers(newList);
    json["hisList"] = writeFollowers(hisList);
    return json;
}
