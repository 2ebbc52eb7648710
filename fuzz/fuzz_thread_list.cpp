// The readers of the thread list and pinned threads answers: any body becomes a list or fails
// with JsonFormatException, never with part of a list.
#include "fuzz_support.h"

#include "models/strict_json_reading.h"
#include "services/thread/thread_list_service.h"

namespace {

constexpr const char* kTarget = "fuzz_thread_list";

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    const QByteArray body = fuzz::bytes(data, size);

    try {
        (void)ThreadListService::parseNormalThreads(body);
    } catch (const JsonFormatException&) {
    }
    try {
        const QList<SingleThreadTitle> pinned = ThreadListService::parsePinnedThreads(body);
        for (const SingleThreadTitle& row : pinned) {
            if (!row.pinned()) {
                fuzz::fail(kTarget, QStringLiteral("a pinned row does not read as pinned"));
            }
        }
    } catch (const JsonFormatException&) {
    }
    return 0;
}
