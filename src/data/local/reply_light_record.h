#pragma once

#include "utils/json.h"

#include <QString>

// One row of reply_light_records: a reply that an actor lit from this program.
struct ReplyLightRecord {
    qint64 id = 0;
    QString actorKey;
    QString tid;
    QString pid;
    qint64 createdAtMs = 0;
    qint64 updatedAtMs = 0;

    static ReplyLightRecord fromJson(const Json& json);
    Json toJson() const;

    // "ReplyLightRecord(id: 1, actorKey: puid:1, tid: 2, pid: 3, createdAtMs: 4, updatedAtMs: 5)"
    QString toString() const;

    bool operator==(const ReplyLightRecord& other) const = default;
};
