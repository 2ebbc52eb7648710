/*
 * Reads and writes one follower reminder and makes the time labels shown for it. The nine fields
 * are stored as they came; the exact label is worked out from updateTime through followTime, while
 * the relative label uses only formatTime, so the two can differ.
 */
#include "models/message/single_follower.h"

#include "models/strict_json_reading.h"
#include "utils/text_rules.h"

#include <algorithm>

using namespace strict_json_reading;

SingleFollower SingleFollower::fromJson(const Json& json)
{
    requireObject(json, "A follower reminder");
    SingleFollower follower;
    follower.id = requiredInteger(json, "id");
    follower.updateTime = requiredInteger(json, "updateTime");
    follower.uid = requiredInteger(json, "uid");
    follower.buddyPuid = requiredInteger(json, "buddyPuid");
    follower.username = requiredText(json, "username");
    follower.header = requiredText(json, "header");
    follower.level = requiredInteger(json, "level");
    follower.fansNum = requiredInteger(json, "fansNum");
    follower.formatTime = requiredText(json, "formatTime");
    return follower;
}

Json SingleFollower::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["updateTime"] = updateTime;
    json["uid"] = uid;
    json["buddyPuid"] = buddyPuid;
    json["username"] = json::toStd(username);
    json["header"] = json::toStd(header);
    json["level"] = level;
    json["fansNum"] = fansNum;
    json["formatTime"] = json::toStd(formatTime);
    return json;
}

QDateTime SingleFollower::followTime() const
{
    // Seconds far outside any calendar stay far outside it instead of overflowing.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    const qint64 seconds = std::clamp(updateTime, -limit, limit);
    // At the limit of 9223372036854775 seconds the product is 9223372036854775000, which still
    // fits in qint64, so the multiplication cannot overflow.
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::LocalTime);
}

QString SingleFollower::exactFollowTimeLabel() const
{
    return followTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString SingleFollower::relativeFollowTimeLabel() const
{
    // Trimmed before the test, so a label of spaces alone counts as blank. formatTime itself keeps
    // its spaces and is written back unchanged.
    const QString label = text::trimmed(formatTime);
    return label.isEmpty() ? QStringLiteral("最近") : label;
}
