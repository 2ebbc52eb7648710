/*
 * Maps a search hit to and from JSON through one table that pairs each key with a member pointer.
 * fromJson and toJson both walk this table, and the pointer's type picks the strict reader or the
 * writer, so the two directions cannot drift apart. The accessors then turn the raw texts into
 * numbers, times and a thread id, falling back or giving none where a text does not convert.
 */
#include "models/search/single_result.h"

#include "models/strict_json_reading.h"
#include "utils/text_rules.h"

#include <variant>

using namespace strict_json_reading;

namespace {

using TextMember = QString SingleResult::*;
using OptionalTextMember = std::optional<QString> SingleResult::*;
using IntegerMember = qint64 SingleResult::*;
using RealMember = double SingleResult::*;
using BoolMember = bool SingleResult::*;
// An empty tag for the one member that is a list of records, which none of the pointer types above
// can address.
struct BadgeMember {};

// One table row. A member added to SingleResult needs a row here, or it is neither read nor
// written; its declared type decides whether the key may be null.
struct Field {
    const char* key;
    std::variant<TextMember, OptionalTextMember, IntegerMember, RealMember, BoolMember, BadgeMember>
        member;
};

// Every member in the forum's order.
const Field fields[] = {
    {"id", &SingleResult::id},
    {"score", &SingleResult::score},
    {"scorePersonCount", &SingleResult::scorePersonCount},
    {"show", &SingleResult::show},
    {"moduleScore", &SingleResult::moduleScore},
    {"schemaDesc", &SingleResult::schemaDesc},
    {"reason", &SingleResult::reason},
    {"reasonDesc", &SingleResult::reasonDesc},
    {"highLightValue", &SingleResult::highLightValue},
    {"addTimeDisplay", &SingleResult::addTimeDisplay},
    {"lastPostTime", &SingleResult::lastPostTime},
    {"replies", &SingleResult::repliesText},
    {"lights", &SingleResult::lightsText},
    {"recNum", &SingleResult::recNum},
    {"puid", &SingleResult::puid},
    {"username", &SingleResult::username},
    {"header", &SingleResult::header},
    {"title", &SingleResult::title},
    {"content", &SingleResult::content},
    {"isMovie", &SingleResult::isMovie},
    {"movie", &SingleResult::movie},
    {"img", &SingleResult::img},
    {"badge", BadgeMember{}},
    {"pic", &SingleResult::pic},
    {"isPic", &SingleResult::isPic},
    {"picture", &SingleResult::picture},
    {"link", &SingleResult::link},
    {"schema", &SingleResult::schema},
    {"isNews", &SingleResult::isNews},
    {"basicScore", &SingleResult::basicScore},
    {"ctrScore", &SingleResult::ctrScore},
    {"opensearchFinalScore", &SingleResult::opensearchFinalScore},
    {"finalScore", &SingleResult::finalScore},
    {"textRelevanceScore", &SingleResult::textRelevanceScore},
    {"ctrModelScore", &SingleResult::ctrModelScore},
    {"ctr", &SingleResult::ctr},
    {"hotComment", &SingleResult::hotComment},
    {"hotCommentSchema", &SingleResult::hotCommentSchema},
    {"listens", &SingleResult::listens},
    {"podcastInfo", &SingleResult::podcastInfo},
    {"attrValue", &SingleResult::attrValue},
    {"rec", &SingleResult::rec},
    {"display_type", &SingleResult::displayType},
    {"itemid", &SingleResult::itemid},
    {"itemType", &SingleResult::itemType},
    {"extra", &SingleResult::extra},
    {"high_light", &SingleResult::highLight},
    {"wikiId", &SingleResult::wikiId},
    {"wikiCategoryId", &SingleResult::wikiCategoryId},
    {"addtime", &SingleResult::addtime},
    {"fid", &SingleResult::fid},
    {"forum_name", &SingleResult::forumName},
};

// Merges several lambdas into one visitor by inheriting their call operators. A Field alternative
// without a matching lambda does not compile, so a new kind of member must be handled in both
// directions.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Deduces the base types from the lambdas in the braces, as their types cannot be spelled out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Keeps null apart from an empty list: null gives none and [] gives an empty list, so toJson can
// restore either. One broken badge throws and fails the hit.
std::optional<QList<ResultBadge>> readBadges(const Json& json)
{
    const Json& value = json::member(json, "badge");
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_array()) {
        throw JsonFormatException("\"badge\" is not a JSON array.");
    }
    QList<ResultBadge> badges;
    badges.reserve(qsizetype(value.size()));
    for (const Json& element : value) {
        badges.append(ResultBadge::fromJson(element));
    }
    return badges;
}

// The shared conversion of the accessors below: " 12 " gives 12, while "", "12.5" and values
// beyond 64 bits give none.
std::optional<qint64> decimalValue(const QString& value)
{
    bool ok = false;
    const qint64 number = text::trimmed(value).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace

ResultBadge ResultBadge::fromJson(const Json& json)
{
    requireObject(json, "A search result badge");
    // Braces fill the members by position, so this order must match the declaration: name, then
    // color.
    return ResultBadge{requiredText(json, "name"), requiredText(json, "color")};
}

Json ResultBadge::toJson() const
{
    Json json = Json::object();
    json["name"] = json::toStd(name);
    json["color"] = json::toStd(color);
    return json;
}

SingleResult SingleResult::fromJson(const Json& json)
{
    requireObject(json, "A search result");
    SingleResult result;
    // Rows are read in table order, so with several broken members the exception names the first
    // of them. The result is local, and a throw discards what was filled so far.
    for (const Field& field : fields) {
        std::visit(Overloaded{
                       [&](TextMember m) { result.*m = requiredText(json, field.key); },
                       [&](OptionalTextMember m) { result.*m = optionalText(json, field.key); },
                       [&](IntegerMember m) { result.*m = requiredInteger(json, field.key); },
                       [&](RealMember m) { result.*m = requiredReal(json, field.key); },
                       [&](BoolMember m) { result.*m = requiredBool(json, field.key); },
                       [&](BadgeMember) { result.badge = readBadges(json); },
                   },
                   field.member);
    }
    return result;
}

Json SingleResult::toJson() const
{
    Json json = Json::object();
    for (const Field& field : fields) {
        // std::visit needs one return type from all the lambdas, hence the explicit Json around
        // each value.
        json[field.key] = std::visit(Overloaded{
                                         [&](TextMember m) { return Json(json::toStd(this->*m)); },
                                         [&](OptionalTextMember m) { return orNull(this->*m); },
                                         [&](IntegerMember m) { return Json(this->*m); },
                                         [&](RealMember m) { return Json(this->*m); },
                                         [&](BoolMember m) { return Json(this->*m); },
                                         [&](BadgeMember) {
                                             if (!badge) {
                                                 // A bare nullptr would give this lambda two
                                                 // different return types.
                                                 return Json(nullptr);
                                             }
                                             Json list = Json::array();
                                             for (const ResultBadge& item : *badge) {
                                                 list.push_back(item.toJson());
                                             }
                                             return list;
                                         },
                                     },
                                     field.member);
    }
    return json;
}

// Only text that does not convert becomes 0; a negative number such as "-3" is passed on.
qint64 SingleResult::replies() const
{
    return decimalValue(repliesText).value_or(0);
}

qint64 SingleResult::lights() const
{
    return decimalValue(lightsText).value_or(0);
}

qint64 SingleResult::recommends() const
{
    return decimalValue(recNum).value_or(0);
}

namespace {

// Far enough for any real post time, and no overflow in milliseconds.
constexpr qint64 maxPostSeconds = qint64(1) << 40;

} // namespace

// Always gives a usable date, so a result at the epoch may mean unreadable text; validPostTime
// tells the two apart.
QDateTime SingleResult::postTime() const
{
    const std::optional<qint64> seconds = decimalValue(addtime);
    // Both bounds are exclusive. The limit of 2^40 seconds is about 1.1 * 10^15 milliseconds, well
    // within qint64, so the multiplication below cannot overflow. "1700000000" passes and becomes
    // 1700000000000.
    const qint64 value =
        seconds && *seconds > -maxPostSeconds && *seconds < maxPostSeconds ? *seconds : 0;
    return QDateTime::fromMSecsSinceEpoch(value * 1000);
}

// Stricter than postTime: "0" and "-5" give none here, whereas postTime returns the epoch and five
// seconds before it.
std::optional<QDateTime> SingleResult::validPostTime() const
{
    const std::optional<qint64> seconds = decimalValue(addtime);
    if (!seconds || *seconds <= 0 || *seconds >= maxPostSeconds) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(*seconds * 1000);
}

// An empty optional never equals a number, so an unreadable fid counts as another board. The
// comparison is numeric: " 788 " matches too.
bool SingleResult::fidCorrect() const
{
    return decimalValue(fid) == boardFid;
}

// Stays text and is not converted, so leading zeros and ids longer than 64 bits come through
// unchanged.
std::optional<QString> SingleResult::openableTid() const
{
    const QString tid = text::trimmed(id);
    return text::isDigitsOnly(tid) ? std::optional<QString>(tid) : std::nullopt;
}
