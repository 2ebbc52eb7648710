#pragma once

#include "utils/json.h"

#include <QString>

#include <optional>

// One gift of the forum's catalogue.
struct ThreadGift {
    QString giftId;
    // Image address.
    QString icon;

    // None when the trimmed "giftId" or "icon" is empty.
    static std::optional<ThreadGift> tryFromJson(const Json& json);

    bool operator==(const ThreadGift& other) const = default;
};
