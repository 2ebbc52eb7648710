#pragma once

#include <QChar>
#include <QString>

// The markers of list items: bullets by nesting level or list type, and numbers in the
// decimal, alphabetic or roman styles of an ordered list's "type".
namespace postListMarkers {

// The style named by a list's or an item's "type" attribute: '1', 'a', 'A', 'i' or 'I' for
// ordered lists ('1' when unknown), 'd', 'c' or 's' (disc, circle, square) for unordered ones
// (a null QChar when unknown: the bullet then follows the nesting level).
QChar numberType(const QString& type, bool ordered);

QString number(int value, QChar type);
QString bullet(int level, QChar type);

} // namespace postListMarkers
