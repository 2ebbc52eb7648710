#pragma once

#include "utils/json.h"

#include <QString>

#include <optional>

// The video of a reply of a user's reply list.
struct UserHomeReplyVideoPeek {
    qint64 vid = 0;
    qint64 tid = 0;
    qint64 pid = 0;
    qint64 puid = 0;
    QString fromUrl;
    QString src;
    // The cover image.
    QString img;
    qint64 width = 0;
    qint64 height = 0;
    // Read leniently: an integer as it is, any other value through its text form, 0 when that is
    // no decimal integer or the value is missing.
    qint64 duration = 0;
    qint64 size = 0;
    qint64 expire = 0;
    qint64 playNum = 0;
    std::optional<QString> origin;
    qint64 bulletCommentNum = 0;
    qint64 status = 0;
    qint64 addtime = 0;
    std::optional<qint64> humanSize;

    // Throws JsonFormatException.
    static UserHomeReplyVideoPeek fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const UserHomeReplyVideoPeek& other) const = default;
};
