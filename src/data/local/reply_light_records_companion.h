#pragma once

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

// Column values of reply_light_records for inserts and updates; each column is present or absent.
struct ReplyLightRecordsCompanion {
    std::optional<qint64> id;
    std::optional<QString> actorKey;
    std::optional<QString> tid;
    std::optional<QString> pid;
    std::optional<qint64> createdAtMs;
    std::optional<qint64> updatedAtMs;

    // A row to insert: every column but id.
    static ReplyLightRecordsCompanion insert(const QString& actorKey, const QString& tid,
                                             const QString& pid, qint64 createdAtMs,
                                             qint64 updatedAtMs);

    // An insert must give every column but id.
    bool isCompleteInsert() const;
    bool isEmpty() const;

    // The present columns and their values, in table order.
    QList<std::pair<QLatin1String, QVariant>> columnValues() const;

    bool operator==(const ReplyLightRecordsCompanion& other) const = default;
};
