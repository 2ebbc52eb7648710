/*
 * Rewrites log records so that their texts hold no Chinese or full-width characters, working from
 * the single string up to the whole record. Strings inside step details take the same path as the
 * record's own fields, through a recursion over lists and maps. Nothing is changed in place: each
 * function returns a new value. Cleaning a cleaned text again leaves it as it was, so records read
 * back from a log can pass through repeatedly.
 */
#include "services/thread/reply_page_locator_log_sanitizer.h"

#include "models/thread/reply_page_locate_result.h"

#include <QRegularExpression>

namespace replyLocateLog {

namespace {

// Tests single UTF-16 units: CJK punctuation, ideographs and their compatibility forms, and
// full-width forms. Surrogates are in none of the ranges, so characters written as pairs stay.
bool isRemoved(char16_t c)
{
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// Built once, on first use. With the Unicode option, \s also matches spaces beyond ASCII, such as
// the no-break space.
const QRegularExpression& whitespaceRun()
{
    static const QRegularExpression pattern(QStringLiteral("\\s+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

QString sanitizeString(const QString& text)
{
    const QString trimmedText = text.trimmed();
    if (trimmedText.isEmpty()) {
        return QString();
    }
    // The known messages are matched whole and before any character is replaced; afterwards the
    // comparison could no longer succeed if they held removed characters.
    if (trimmedText == ReplyPageLocateResult::bracketMessage) {
        return QStringLiteral("target_reply_not_visible");
    }
    if (trimmedText == ReplyPageLocateResult::outOfLowBoundMessage) {
        return QStringLiteral("target_reply_before_first_visible_page");
    }
    QString out = trimmedText;
    for (QChar& c : out) {
        if (isRemoved(c.unicode())) {
            // A space instead of a deletion keeps the words on both sides apart; the runs this
            // creates are collapsed below.
            c = QLatin1Char(' ');
        }
    }
    out.replace(whitespaceRun(), QStringLiteral(" "));
    return out.trimmed();
}

std::optional<QString> sanitizeNullableString(const std::optional<QString>& text)
{
    if (!text) {
        return std::nullopt;
    }
    QString out = sanitizeString(*text);
    if (out.isEmpty()) {
        return std::nullopt;
    }
    return out;
}

Json sanitizeValue(const Json& value)
{
    if (value.is_null() || value.is_number() || value.is_boolean()) {
        return value;
    }
    if (value.is_string()) {
        const auto text = sanitizeNullableString(json::toQString(value.get<std::string>()));
        return text ? Json(json::toStd(*text)) : Json(nullptr);
    }
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json& item : value) {
            list.push_back(sanitizeValue(item));
        }
        return list;
    }
    if (value.is_object()) {
        return sanitizeMap(value);
    }
    // Takes the remaining JSON kinds, such as binary values, by way of their text form.
    const auto text = sanitizeNullableString(json::textForm(value));
    return text ? Json(json::toStd(*text)) : Json(nullptr);
}

Json sanitizeMap(const Json& map)
{
    Json out = Json::object();
    if (!map.is_object()) {
        return out;
    }
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString key = sanitizeString(json::toQString(it.key()));
        if (key.isEmpty()) {
            continue;
        }
        // Two keys that reduce to the same text share one entry, and the later one replaces the
        // earlier.
        out[json::toStd(key)] = sanitizeValue(it.value());
    }
    return out;
}

// Starts from a full copy, so fields that are not listed here pass through unchanged.
ReplyPageLocatorLogRecord sanitizeRecord(const ReplyPageLocatorLogRecord& record)
{
    ReplyPageLocatorLogRecord out = record;
    out.tid = sanitizeString(record.tid);
    out.pid = sanitizeString(record.pid);
    out.outcome = sanitizeString(record.outcome);
    out.resultMessage = sanitizeNullableString(record.resultMessage);
    out.exceptionMessage = sanitizeNullableString(record.exceptionMessage);
    for (ReplyPageLocatorLogStep& step : out.steps) {
        step.name = sanitizeString(step.name);
        step.details = sanitizeMap(step.details);
    }
    return out;
}

} // namespace replyLocateLog
