#pragma once

#include <QByteArray>

// JSON that readers must refuse without exhausting the stack: a value nested far deeper than
// any forum answer, followed by more members (a parser that copies members as a map grows
// recurses once per level).

// "[[[...]]]", depth lists deep.
inline QByteArray deeplyNestedJson(int depth = 20'000)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// A JSON object whose first member is deeply nested, followed by the given members.
inline QByteArray objectWithDeepMember(const QByteArray& laterMembers)
{
    return QByteArray("{\"deep\":") + deeplyNestedJson() + ',' + laterMembers + '}';
}
