/*
 * Cleans optional media texts and reads a reply's author through Author::forReply, where the main
 * post uses Author::forThread.
 */
#include "models/thread/thread_record_reading.h"

#include "utils/text_rules.h"

namespace thread_record_reading {

std::optional<QString> normalizeMediaField(const std::optional<QString>& value)
{
    return text::trimOrAbsent(value);
}

Author parseReplyAuthor(const Json& map)
{
    return Author::forReply(model_parsing::parseMap(json::member(map, "author")));
}

} // namespace thread_record_reading
