// The thread page reader: any page HTML either becomes a ThreadDetail or fails with one of the
// errors the reader names (not JSON, malformed page data, a record out of range), for the first
// page and for a later page that reuses the first page's main post.
#include "fuzz_support.h"

#include "models/strict_json_reading.h"
#include "services/thread/thread_page_reader.h"

#include <optional>
#include <stdexcept>

namespace {

constexpr const char* kTarget = "fuzz_thread_page";

std::optional<ThreadDetail> readPage(const QString& html, int page, const ThreadMain* main)
{
    try {
        return ThreadPageReader::read(html, page, main);
    } catch (const Json::parse_error&) {
    } catch (const ThreadPageFormatException&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return std::nullopt;
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    const QString html = fuzz::text(data, size);

    const std::optional<ThreadDetail> first = readPage(html, 1, nullptr);
    if (first) {
        if (first->page != 1 || first->count < 0) {
            fuzz::fail(kTarget, QStringLiteral("page or count out of range"));
        }
        (void)readPage(html, 2, &first->thread);
    }
    return 0;
}
