/*
 * Turns the raw body of a feed answer into a typed page: it parses the bytes, checks the outer
 * object and its "data" object, then reads the cursor, the flag and both item lists through the
 * supplied reader.
 */
#include "models/mention/mention_page.h"

#include "models/mention/mention_light.h"
#include "models/mention/mention_reply.h"
#include "models/strict_json_lists.h"

#include <string>

using namespace strict_json_reading;

template <typename T>
MentionPage<T> MentionPage<T>::fromBody(QByteArrayView body,
                                        const std::function<T(const Json&)>& read)
{
    Json root;
    // The parser's own exception is translated here, so callers handle malformed text and broken
    // rules as one exception type.
    try {
        root = json::parse(body);
    } catch (const Json::parse_error& error) {
        throw JsonFormatException(std::string("The feed answer is not JSON: ") + error.what());
    }
    requireObject(root, "The feed answer");
    const Json& data = requiredObject(root, "data");
    MentionPage page;
    page.pageStr = requiredText(data, "pageStr");
    page.hasNextPage = requiredBool(data, "hasNextPage");
    page.newList = optionalObjectList<T>(data, "newList", read);
    page.oldList = optionalObjectList<T>(data, "hisList", read);
    return page;
}

// The member is defined in this source file, so it exists only for the item types instantiated
// here. A further feed type needs its own line, or its callers fail to link.
template struct MentionPage<MentionReply>;
template struct MentionPage<MentionLight>;
