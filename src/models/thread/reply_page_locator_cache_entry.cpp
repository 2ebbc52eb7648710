/*
 * Converts a remembered page between its struct and its JSON object. Reading collects all the
 * fields first and then accepts or rejects them together, so a caller gets a complete entry or
 * none. Writing uses the same keys, and copyWith restamps an entry without touching the original.
 */
#include "models/thread/reply_page_locator_cache_entry.h"

#include "models/model_parsing.h"
#include "models/thread/reply_page_locator_json_readers.h"

#include <limits>

using replyLocatorJson::readInt;
using replyLocatorJson::readTrimmedText;

std::optional<ReplyPageLocatorCacheEntry> ReplyPageLocatorCacheEntry::fromJson(const Json& value)
{
    if (!value.is_object()) {
        return std::nullopt;
    }
    ReplyPageLocatorCacheEntry entry;
    entry.tid = readTrimmedText(json::member(value, "tid"));
    entry.targetPid = readTrimmedText(json::member(value, "targetPid"));
    // Any non-blank text is accepted; it is not compared with the known resolution type names.
    entry.resolutionType = readTrimmedText(json::member(value, "resolutionType"));
    entry.message = model_parsing::parseNullableString(json::member(value, "message"));
    // The page is read as 64 bits and checked before narrowing, since 4294967297 cast straight to
    // int would typically become page 1.
    const std::optional<qint64> page = readInt(json::member(value, "resolvedPage"));
    const std::optional<qint64> updatedAt = readInt(json::member(value, "updatedAtEpochMs"));
    // The tests for absence come before each dereference, so their order matters. A missing
    // message does not reject the entry.
    if (entry.tid.isEmpty() || entry.targetPid.isEmpty() || entry.resolutionType.isEmpty() ||
        !page || *page <= 0 || *page > std::numeric_limits<int>::max() || !updatedAt ||
        *updatedAt < 0) {
        return std::nullopt;
    }
    entry.resolvedPage = int(*page);
    entry.updatedAtEpochMs = *updatedAt;
    return entry;
}

Json ReplyPageLocatorCacheEntry::toJson() const
{
    Json object = Json::object();
    object["tid"] = json::toStd(tid);
    object["targetPid"] = json::toStd(targetPid);
    object["resolvedPage"] = resolvedPage;
    object["resolutionType"] = json::toStd(resolutionType);
    object["message"] = message ? Json(json::toStd(*message)) : Json(nullptr);
    object["updatedAtEpochMs"] = updatedAtEpochMs;
    return object;
}

ReplyPageLocatorCacheEntry ReplyPageLocatorCacheEntry::copyWith(qint64 updatedAtEpochMs) const
{
    ReplyPageLocatorCacheEntry copy = *this;
    // The parameter hides the member of the same name, so the right side is the new time.
    copy.updatedAtEpochMs = updatedAtEpochMs;
    return copy;
}
