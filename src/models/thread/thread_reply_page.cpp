/*
 * Reads a page of sub-replies as a whole: one bad element throws, and the replies read before it
 * are lost with the page.
 */
#include "models/thread/thread_reply_page.h"

#include "models/thread/thread_record_reading.h"

#include <stdexcept>

ThreadReplyPage ThreadReplyPage::fromJson(const Json& map)
{
    const Json& data = model_parsing::parseMap(json::member(map, "data"));
    const Json& list = json::member(data, "list");
    // A null list is let through and gives a page without replies, whose nextPage is still read.
    if (!list.is_null() && !list.is_array()) {
        throw std::invalid_argument("Sub-reply list is not a list.");
    }
    ThreadReplyPage page;
    if (list.is_array()) {
        page.replies.reserve(qsizetype(list.size()));
        for (const Json& element : list) {
            if (!element.is_object()) {
                throw std::invalid_argument("Sub-reply is not a JSON object.");
            }
            page.replies.append(SingleReplyFloor::fromJson(element));
        }
    }
    page.nextPage = thread_record_reading::integer(data, "nextPage");
    return page;
}
