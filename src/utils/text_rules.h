#pragma once

#include <QString>

#include <optional>

namespace text {

// Trims white space and the byte-order mark U+FEFF at both ends.
QString trimmed(const QString& value);
// Nothing but what trimmed() drops (also the empty text).
bool isBlank(QStringView value);

// Absent stays absent; a text that trims to nothing becomes absent.
std::optional<QString> trimOrAbsent(const std::optional<QString>& value);
std::optional<QString> trimOrAbsent(const QString& value);

// True for one or more ASCII digits and nothing else.
bool isDigitsOnly(const QString& value);

} // namespace text
