#include "models/thread/reply_quote.h"

#include "models/thread/thread_record_reading.h"

#include <vector>

namespace {

bool isQuoteValue(const Json& value)
{
    return value.is_object() && value.contains("pid");
}

// One level, without its inner quote.
ReplyQuote readLevel(const Json& map)
{
    using namespace thread_record_reading;
    ReplyQuote quote;
    quote.pid = text(map, "pid");
    quote.content = text(map, "content");
    quote.meta = FloorMeta::fromJson(map, parseReplyAuthor(map));
    quote.visibility = ReplyVisibility::fromJson(map);
    quote.isStarter = flag(map, "isStarter");
    return quote;
}

} // namespace

ReplyQuote::~ReplyQuote()
{
    std::shared_ptr<const ReplyQuote> next = std::move(quote);
    while (next && next.use_count() == 1) {
        // Every quote is created non-const by fromJson, so taking its link is safe.
        std::shared_ptr<const ReplyQuote> after = std::move(const_cast<ReplyQuote&>(*next).quote);
        next = std::move(after);
    }
}

ReplyQuote ReplyQuote::fromJson(const Json& map)
{
    // The chain is walked iteratively so that deeply nested quotes cannot exhaust the stack.
    std::vector<const Json*> inner;
    for (const Json* value = &json::member(map, "quote"); isQuoteValue(*value);
         value = &json::member(*value, "quote")) {
        inner.push_back(value);
    }
    std::shared_ptr<const ReplyQuote> innermost;
    for (auto it = inner.rbegin(); it != inner.rend(); ++it) {
        auto level = std::make_shared<ReplyQuote>(readLevel(**it));
        level->quote = std::move(innermost);
        innermost = std::move(level);
    }
    ReplyQuote quote = readLevel(map);
    quote.quote = std::move(innermost);
    return quote;
}

std::optional<ReplyQuote> parseReplyQuote(const Json& value)
{
    if (!isQuoteValue(value)) {
        return std::nullopt;
    }
    return ReplyQuote::fromJson(value);
}
