// The user page: any HTML gives a user home or one of the reader's failures, within the time
// bound, never a crash.
#include "fuzz_support.h"

#include "services/user_home/user_home_service.h"

#include <exception>

namespace {

constexpr const char* kTarget = "fuzz_user_page";

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    const QString html = fuzz::text(data, size);
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    try {
        const UserHome home = UserHomeService::parseUserPage(html);
        if (!home.threads.isEmpty() || !home.replies.isEmpty() ||
            !home.recommendThreads.isEmpty()) {
            fuzz::fail(kTarget, QStringLiteral("a user home read with entries"));
        }
    } catch (const std::exception&) {
    }
    return 0;
}
