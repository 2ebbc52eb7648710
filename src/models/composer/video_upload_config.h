#pragma once

#include "utils/json.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

// The forum upload-signing channel of videos, as read from the forum's new-post page. `sk` is
// the value that keys every credentials signature: it is never shown, logged or put into a
// message, and it is kept only in memory and in the secure store.
struct VideoUploadConfig {
    QString appId;
    QString module;
    QString path;
    QString sk;
    QString action;
    // Never empty: an empty host is none.
    std::optional<QString> host;
    QString sourcePageUrl;
    QString sourceChunkUrl;
    qint64 fetchedAtEpochMs = 0;

    // The local date and time it was read.
    QDateTime fetchedAt() const;

    // Keys in this order: appId, module, path, sk, action, host (null when none), sourcePageUrl,
    // sourceChunkUrl, fetchedAtEpochMs.
    Json toJson() const;
    // A configuration when the value is an object whose seven texts are not blank and whose
    // fetchedAtEpochMs is an integer >= 0; texts are trimmed, a blank host is none.
    static std::optional<VideoUploadConfig> fromJson(const Json& value);

    friend bool operator==(const VideoUploadConfig&, const VideoUploadConfig&) = default;
};

size_t qHash(const VideoUploadConfig& config, size_t seed = 0);

namespace videoUploadConfigJson {

// An integer read leniently: integers as they are, fractions truncated toward zero, texts
// parsed as decimal integers; null, other values and text that is no decimal integer give none.
std::optional<qint64> readInteger(const Json& value);

} // namespace videoUploadConfigJson
