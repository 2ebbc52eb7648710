#pragma once

#include "utils/json.h"

#include <QString>
#include <QUrl>

#include <optional>

// One user who lit a reply, read strictly (JsonFormatException on a broken rule).
struct Operator {
    std::optional<qint64> uid;
    QString username;
    QString spaceUrl;
    // The avatar's address as the forum gave it.
    QString optHeader;
    std::optional<QString> certIconUrl;
    std::optional<QString> certTitle;

    static Operator fromJson(const Json& json);
    Json toJson() const;

    // The avatar as an http or https address; none when it is no such address.
    std::optional<QUrl> avatarUrl() const;

    bool operator==(const Operator& other) const = default;
};
