// The search page reader: the `window.$$data` of any page HTML is found and read into search
// results, or the reader fails with one of the errors it names.
#include "fuzz_support.h"

#include "models/search/search_results.h"
#include "models/strict_json_reading.h"
#include "services/search/thread_search_service.h"

namespace {

constexpr const char* kTarget = "fuzz_search_page";

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    const QString html = fuzz::text(data, size);

    Json map;
    try {
        map = ThreadSearchService::extractWindowDataMap(html);
    } catch (const SearchPageFormatException&) {
        return 0;
    } catch (const Json::parse_error&) {
        return 0;
    }
    if (!map.is_object()) {
        fuzz::fail(kTarget, QStringLiteral("the page data is not an object"));
    }
    try {
        (void)SearchResults::fromJson(map);
    } catch (const JsonFormatException&) {
    }
    return 0;
}
