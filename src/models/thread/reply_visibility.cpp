/*
 * Reduces four independent flags to one state, the first matching test deciding, and names that
 * state as text.
 */
#include "models/thread/reply_visibility.h"

#include "models/model_parsing.h"

using model_parsing::parseBool;

ReplyVisibility ReplyVisibility::fromJson(const Json& map)
{
    const bool isDelete = parseBool(json::member(map, "isDelete"));
    const bool isSelfDelete = parseBool(json::member(map, "isSelfDelete"));
    const bool isAudit = parseBool(json::member(map, "isAudit"));
    const bool isHidden = parseBool(json::member(map, "isHidden"));
    // This must precede the plain isDelete test, which would otherwise catch self-deleted replies
    // as well. isSelfDelete without isDelete has no effect: alone, it gives visible.
    if (isDelete && isSelfDelete) {
        return selfDeleted;
    }
    if (isDelete) {
        return deleted;
    }
    // Deletion outranks auditing and auditing outranks hiding, so isAudit with isHidden gives
    // auditing.
    if (isAudit) {
        return auditing;
    }
    if (isHidden) {
        return hidden;
    }
    return visible;
}

QString ReplyVisibility::toString() const
{
    switch (m_value) {
    case visible:
        return QStringLiteral("ReplyVisibility.visible");
    case deleted:
        return QStringLiteral("ReplyVisibility.deleted");
    case selfDeleted:
        return QStringLiteral("ReplyVisibility.selfDeleted");
    case hidden:
        return QStringLiteral("ReplyVisibility.hidden");
    case auditing:
        return QStringLiteral("ReplyVisibility.auditing");
    }
    return QString();
}
