// The sub-reply reader: an answer of the reply API is read the way ThreadReplyService reads it
// (JSON, a map, the code, then the page), failing only with the errors it names.
#include "fuzz_support.h"

#include "models/model_parsing.h"
#include "models/thread/thread_reply_page.h"

#include <stdexcept>

namespace {

constexpr const char* kTarget = "fuzz_sub_replies";

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    try {
        const Json body = json::parse(fuzz::bytes(data, size));
        const Json& map = model_parsing::parseMap(body);
        (void)model_parsing::parseInt(json::member(map, "code"));
        (void)model_parsing::parseString(json::member(map, "message"));
        const ThreadReplyPage page = ThreadReplyPage::fromJson(map);
        if (page.nextPage < 0) {
            fuzz::fail(kTarget, QStringLiteral("a negative next page"));
        }
    } catch (const Json::parse_error&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
