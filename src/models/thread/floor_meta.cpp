/*
 * Fills the block from the map's own keys, while the caller parses the author and hands it over.
 */
#include "models/thread/floor_meta.h"

#include "models/model_parsing.h"

FloorMeta FloorMeta::fromJson(const Json& map, Author author)
{
    FloorMeta meta;
    // author is a by-value parameter, so moving it spares a second copy.
    meta.author = std::move(author);
    meta.createdAtFormat = model_parsing::parseString(json::member(map, "createdAtFormat"));
    meta.createdAt = model_parsing::parseDateTimeFromMilliseconds(json::member(map, "createdAt"));
    meta.location = model_parsing::parseString(json::member(map, "location"));
    meta.client = PostClient::fromRaw(json::member(map, "client"));
    return meta;
}
