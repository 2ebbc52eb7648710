/*
 * Lenient field readers that accept numbers stored either as JSON numbers or as text.
 */
#include "models/thread/reply_page_locator_json_readers.h"

#include "models/model_parsing.h"
#include "utils/text_rules.h"

namespace replyLocatorJson {

std::optional<qint64> readInt(const Json& value)
{
    if (value.is_number()) {
        return model_parsing::parseInt(value);
    }
    if (value.is_string()) {
        return model_parsing::parseIntegerLiteral(
            json::toQString(value.get_ref<const std::string&>()));
    }
    // Booleans, null, lists and maps end here, so true is not read as 1.
    return std::nullopt;
}

QString readTrimmedText(const Json& value)
{
    return text::trimmed(model_parsing::parseString(value));
}

} // namespace replyLocatorJson
