#pragma once

#include "models/thread/reply_page_locator_log_models.h"

#include <QString>

#include <optional>

// Reduces jump log texts to an ASCII-friendly form: the two user messages become fixed codes,
// Chinese and full-width characters go, white space runs become one space.
namespace replyLocateLog {

QString sanitizeString(const QString& text);
// A text that sanitises to nothing becomes absent.
std::optional<QString> sanitizeNullableString(const std::optional<QString>& text);
// Texts sanitised (empty ones become null), keys sanitised (entries with empty keys dropped),
// lists and maps walked.
Json sanitizeValue(const Json& value);
Json sanitizeMap(const Json& map);
ReplyPageLocatorLogRecord sanitizeRecord(const ReplyPageLocatorLogRecord& record);

} // namespace replyLocateLog
