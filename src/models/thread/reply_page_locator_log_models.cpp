/*
 * Converts jump log records and their steps to and from JSON. A record delegates each entry of its
 * step list to ReplyPageLocatorLogStep, in both directions. Reading is strict about the
 * identifying fields and times, where one bad value rejects the whole record, and lenient about
 * the rest, where a bad value is left absent or dropped. The small helpers above the methods hold
 * the shared rules for int range, null and details.
 */
#include "models/thread/reply_page_locator_log_models.h"

#include "models/model_parsing.h"
#include "models/thread/reply_page_locator_json_readers.h"

#include <limits>

using replyLocatorJson::readInt;
using replyLocatorJson::readTrimmedText;

namespace {

// Narrows readInt's result without wrapping: 2147483647 is kept, 2147483648 becomes absent.
std::optional<int> readSmallInt(const Json& value)
{
    const std::optional<qint64> number = readInt(value);
    if (!number || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(*number);
}

Json optionalJson(const std::optional<int>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json optionalJson(const std::optional<bool>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// Text needs its own overload because it passes through json::toStd before a Json is built from
// it.
Json optionalJson(const std::optional<QString>& value)
{
    return value ? Json(json::toStd(*value)) : Json(nullptr);
}

// Kept as they are: null, numbers, booleans, texts, lists and maps; nothing else exists in a
// parsed value, so a copy is enough.
Json copyDetails(const Json& value)
{
    // A missing or non-object value yields an empty object, so a step that was read always has
    // details of object kind.
    Json details = Json::object();
    if (!value.is_object()) {
        return details;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        details[it.key()] = it.value();
    }
    return details;
}

} // namespace

Json ReplyPageLocatorLogStep::toJson() const
{
    // The local json does not hide the json namespace in json::toStd, because a name before :: is
    // looked up only among namespaces and types.
    Json json = Json::object();
    json["name"] = json::toStd(name);
    json["atEpochMs"] = atEpochMs;
    // details is a public field and may hold any kind of value; whatever is not an object is
    // written as {}.
    json["details"] = details.is_object() ? details : Json::object();
    return json;
}

std::optional<ReplyPageLocatorLogStep> ReplyPageLocatorLogStep::fromJson(const Json& value)
{
    if (!value.is_object()) {
        return std::nullopt;
    }
    ReplyPageLocatorLogStep step;
    step.name = readTrimmedText(json::member(value, "name"));
    const std::optional<qint64> at = readInt(json::member(value, "atEpochMs"));
    // One blank name or negative time discards the step; time 0 is accepted.
    if (step.name.isEmpty() || !at || *at < 0) {
        return std::nullopt;
    }
    step.atEpochMs = *at;
    step.details = copyDetails(json::member(value, "details"));
    return step;
}

Json ReplyPageLocatorLogRecord::toJson() const
{
    Json json = Json::object();
    json["tid"] = json::toStd(tid);
    json["pid"] = json::toStd(pid);
    json["probeBudget"] = probeBudget;
    json["startedAtEpochMs"] = startedAtEpochMs;
    json["finishedAtEpochMs"] = finishedAtEpochMs;
    json["outcome"] = json::toStd(outcome);
    json["resolvedPage"] = optionalJson(resolvedPage);
    json["shouldNavigate"] = optionalJson(shouldNavigate);
    json["probesUsed"] = optionalJson(probesUsed);
    json["resultMessage"] = optionalJson(resultMessage);
    json["exceptionMessage"] = optionalJson(exceptionMessage);
    // The list starts as an array so that a record without steps writes [] and not null.
    Json list = Json::array();
    for (const ReplyPageLocatorLogStep& step : steps) {
        list.push_back(step.toJson());
    }
    json["steps"] = std::move(list);
    return json;
}

std::optional<ReplyPageLocatorLogRecord> ReplyPageLocatorLogRecord::fromJson(const Json& value)
{
    if (!value.is_object()) {
        return std::nullopt;
    }
    ReplyPageLocatorLogRecord record;
    record.tid = readTrimmedText(json::member(value, "tid"));
    record.pid = readTrimmedText(json::member(value, "pid"));
    record.outcome = readTrimmedText(json::member(value, "outcome"));
    const std::optional<int> budget = readSmallInt(json::member(value, "probeBudget"));
    const std::optional<qint64> started = readInt(json::member(value, "startedAtEpochMs"));
    const std::optional<qint64> finished = readInt(json::member(value, "finishedAtEpochMs"));
    // Each optional is tested before it is dereferenced, and started before finished is compared
    // with it. Equal times pass: a start and end of 500 are valid, an end of 499 is not.
    if (record.tid.isEmpty() || record.pid.isEmpty() || record.outcome.isEmpty() || !budget ||
        *budget <= 0 || !started || *started < 0 || !finished || *finished < *started) {
        return std::nullopt;
    }
    record.probeBudget = *budget;
    record.startedAtEpochMs = *started;
    record.finishedAtEpochMs = *finished;
    // An unreadable or out-of-range number here leaves the field absent and keeps the record. Zero
    // and negative values are not filtered.
    record.resolvedPage = readSmallInt(json::member(value, "resolvedPage"));
    record.probesUsed = readSmallInt(json::member(value, "probesUsed"));
    const Json& navigate = json::member(value, "shouldNavigate");
    // Only a real JSON boolean counts; 1 or "true" leaves the field absent.
    if (navigate.is_boolean()) {
        record.shouldNavigate = navigate.get<bool>();
    }
    record.resultMessage = model_parsing::parseNullableString(json::member(value, "resultMessage"));
    record.exceptionMessage =
        model_parsing::parseNullableString(json::member(value, "exceptionMessage"));
    const Json& steps = json::member(value, "steps");
    // Anything but an array gives a record with no steps.
    if (steps.is_array()) {
        for (const Json& item : steps) {
            // An invalid step is skipped and the order of the others is kept: of three steps with
            // a blank name in the second, the first and third remain.
            if (auto step = ReplyPageLocatorLogStep::fromJson(item)) {
                record.steps.append(std::move(*step));
            }
        }
    }
    return record;
}
