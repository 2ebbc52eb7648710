/*
 * Reads a search page from JSON in two halves, the echoed query and the hits with their totals,
 * and writes both back. SearchResults hands each half to its own reader, and an exception from any
 * level, down to a single hit, abandons the whole page.
 */
#include "models/search/search_results.h"

#include "models/strict_json_reading.h"
#include "utils/text_rules.h"

using namespace strict_json_reading;

QueryInfo QueryInfo::fromJson(const Json& json)
{
    requireObject(json, "\"query\"");
    QueryInfo info;
    info.q = requiredText(json, "q");
    info.topicId = requiredText(json, "topicId");
    info.sortby = requiredText(json, "sortby");
    // Held as text, so toJson returns it unchanged even where page() falls back to 1.
    info.pageText = requiredText(json, "page");
    return info;
}

Json QueryInfo::toJson() const
{
    Json json = Json::object();
    json["q"] = json::toStd(q);
    json["topicId"] = json::toStd(topicId);
    json["sortby"] = json::toStd(sortby);
    json["page"] = json::toStd(pageText);
    return json;
}

// Trims before converting: " 3 " gives 3, while "0", "-2", "abc" and a number too large for int
// all give 1.
int QueryInfo::page() const
{
    bool ok = false;
    const int value = text::trimmed(pageText).toInt(&ok, 10);
    return ok && value >= 1 ? value : 1;
}

SearchResultMetaData SearchResultMetaData::fromJson(const Json& json)
{
    requireObject(json, "\"searchRes\"");
    SearchResultMetaData meta;
    meta.count = requiredInteger(json, "count");
    meta.totalPage = requiredInteger(json, "totalPage");
    meta.type = requiredText(json, "type");
    meta.moreTitle = optionalText(json, "moreTitle");
    meta.moreSchema = optionalText(json, "moreSchema");
    meta.hasNextPage = requiredInteger(json, "hasNextPage");
    const Json& data = json::member(json, "data");
    // An empty array passes and gives a page without hits; null does not.
    if (!data.is_array()) {
        throw JsonFormatException("\"data\" is missing or not a JSON array.");
    }
    meta.data.reserve(qsizetype(data.size()));
    for (const Json& element : data) {
        meta.data.append(SingleResult::fromJson(element));
    }
    return meta;
}

// Writes count as it was received; it is not recomputed from the number of hits in data.
Json SearchResultMetaData::toJson() const
{
    Json json = Json::object();
    json["count"] = count;
    json["totalPage"] = totalPage;
    json["type"] = json::toStd(type);
    json["moreTitle"] = orNull(moreTitle);
    json["moreSchema"] = orNull(moreSchema);
    json["hasNextPage"] = hasNextPage;
    Json list = Json::array();
    for (const SingleResult& result : data) {
        list.push_back(result.toJson());
    }
    json["data"] = std::move(list);
    return json;
}

SearchResults SearchResults::fromJson(const Json& json)
{
    requireObject(json, "The search data");
    SearchResults results;
    // The member is passed on unchecked because the nested reader starts with its own object check
    // and throws there.
    results.query = QueryInfo::fromJson(json::member(json, "query"));
    results.searchRes = SearchResultMetaData::fromJson(json::member(json, "searchRes"));
    return results;
}

Json SearchResults::toJson() const
{
    Json json = Json::object();
    json["query"] = query.toJson();
    json["searchRes"] = searchRes.toJson();
    return json;
}
