#pragma once

#include "models/author.h"
#include "models/thread/post_client.h"
#include "utils/json.h"

#include <QDateTime>
#include <QString>

// The author and time block of a post, a reply or a quote.
struct FloorMeta {
    Author author;
    // The forum's own formatted time.
    QString createdAtFormat;
    // Local time; the Unix epoch when the forum gives none.
    QDateTime createdAt;
    QString location;
    PostClient client;

    friend bool operator==(const FloorMeta&, const FloorMeta&) = default;

    // Throws std::out_of_range when "createdAt" lies beyond the representable range.
    static FloorMeta fromJson(const Json& map, Author author);
};
