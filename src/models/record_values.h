#pragma once

#include <QDateTime>
#include <QUrl>

#include <optional>

// Times and addresses of forum records that arrive as raw values.
namespace record_values {

// The local date-time of whole seconds since the Unix epoch; an invalid date-time when the
// value lies beyond what a date can hold (the multiplication never overflows).
QDateTime localTimeOfEpochSeconds(qint64 seconds);

// The text as an absolute http or https address with a host; none for anything else.
std::optional<QUrl> webAddress(const QString& text);

} // namespace record_values
