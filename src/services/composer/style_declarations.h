#pragma once

#include <QHash>
#include <QString>

// The declarations of an inline "style" attribute: names trimmed and lower-cased, values
// trimmed, pieces without a name or a value skipped, a later declaration of a name winning.
QHash<QString, QString> parseStyleDeclarations(const QString& style);
