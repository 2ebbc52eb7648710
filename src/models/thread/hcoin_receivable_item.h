#pragma once

#include "utils/json.h"

#include <QHash>
#include <QString>

#include <optional>

// Hcoin ("H币") that the forum holds for the user to collect.
struct HcoinReceivableItem {
    QString id;
    qint64 num = 0;
    QString desc;
    // Absent when the forum gives none or a value below 1.
    std::optional<qint64> expireTime;

    // None when the trimmed "id" is empty.
    static std::optional<HcoinReceivableItem> tryFromJson(const Json& json);

    bool operator==(const HcoinReceivableItem& other) const = default;
};

size_t qHash(const HcoinReceivableItem& item, size_t seed = 0);
