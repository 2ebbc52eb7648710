/*
 * Converts a record to and from a JSON object, and to one line of text for reading. fromJson and
 * toJson share the same six keys, so a key renamed in one must be renamed in the other or the
 * value is lost on the way back. A new field has to be added in all three conversions.
 */
#include "data/local/reply_light_record.h"

#include "models/model_parsing.h"

ReplyLightRecord ReplyLightRecord::fromJson(const Json& json)
{
    using model_parsing::parseInt;
    using model_parsing::parseString;
    ReplyLightRecord record;
    record.id = parseInt(json::member(json, "id"));
    record.actorKey = parseString(json::member(json, "actorKey"));
    record.tid = parseString(json::member(json, "tid"));
    record.pid = parseString(json::member(json, "pid"));
    record.createdAtMs = parseInt(json::member(json, "createdAtMs"));
    record.updatedAtMs = parseInt(json::member(json, "updatedAtMs"));
    return record;
}

Json ReplyLightRecord::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["actorKey"] = json::toStd(actorKey);
    json["tid"] = json::toStd(tid);
    json["pid"] = json::toStd(pid);
    json["createdAtMs"] = createdAtMs;
    json["updatedAtMs"] = updatedAtMs;
    return json;
}

QString ReplyLightRecord::toString() const
{
    // Texts are put in unquoted and unescaped, so a comma inside a key looks like a separator; the
    // result is not meant to be parsed.
    return QStringLiteral("ReplyLightRecord(id: ") % QString::number(id) %
           QStringLiteral(", actorKey: ") % actorKey % QStringLiteral(", tid: ") % tid %
           QStringLiteral(", pid: ") % pid % QStringLiteral(", createdAtMs: ") %
           QString::number(createdAtMs) % QStringLiteral(", updatedAtMs: ") %
           QString::number(updatedAtMs) % QLatin1Char(')');
}
