#pragma once

#include "utils/json.h"

#include <QString>

// Whether a reply can be read, and why not.
class ReplyVisibility {
public:
    enum Value { visible, deleted, selfDeleted, hidden, auditing };

    constexpr ReplyVisibility() = default;
    constexpr ReplyVisibility(Value value)
        : m_value(value)
    {}

    constexpr operator Value() const { return m_value; }

    // From the flags isDelete, isSelfDelete, isAudit and isHidden of a reply or quote map.
    static ReplyVisibility fromJson(const Json& map);

    // "ReplyVisibility.visible"
    QString toString() const;

private:
    Value m_value = visible;
};
