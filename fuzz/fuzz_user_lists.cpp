// The answers of a user's lists (threads, recommends, replies with their attributes,
// favourites): any body gives a whole page or a failure, within the time bound; the kept
// entries are the board's, never more than were read, every record writes itself, and a reply
// written back decodes to the same attributes. (Flags are written as booleans, which the
// readers take as not set, so records do not read back as themselves.)
#include "fuzz_support.h"

#include "services/user_home/user_home_service.h"

#include <exception>

namespace {

constexpr const char* kTarget = "fuzz_user_lists";

void checkThreads(const QList<UserHomeThreadTitle>& threads, qint64 rawCount)
{
    if (threads.size() > rawCount) {
        fuzz::fail(kTarget, QStringLiteral("more entries kept than read"));
    }
    for (const UserHomeThreadTitle& thread : threads) {
        if (thread.topicId != UserHomeService::boardTopicId) {
            fuzz::fail(kTarget, QStringLiteral("an entry of another board kept"));
        }
        (void)json::dump(thread.toJson());
    }
}

// Each list's reader keeps its own bound: the target reads every input four times.
template <typename Read>
void attempt(Read read)
{
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    try {
        read();
    } catch (const std::exception&) {
    }
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    const QByteArray body = fuzz::bytes(data, size);
    for (const ThreadListType type : {ThreadListType::post, ThreadListType::recommend}) {
        attempt([&] {
            const UserHomeThreadsPage page = UserHomeService::parseThreadsPage(body, type);
            checkThreads(page.threads, page.rawCount);
        });
    }
    attempt([&] {
        const UserHomeFavoritesPage page = UserHomeService::parseFavoritesPage(body, 2);
        checkThreads(page.threads, page.rawCount);
    });
    attempt([&] {
        const UserHomeRepliesPage page = UserHomeService::parseRepliesPage(body);
        if (page.replies.size() > page.rawCount) {
            fuzz::fail(kTarget, QStringLiteral("more replies kept than read"));
        }
        for (const UserHomeReply& reply : page.replies) {
            if (!reply.attrMap.is_object()) {
                fuzz::fail(kTarget, QStringLiteral("attributes that are not a map"));
            }
            const Json written = reply.toJson();
            (void)json::dump(written);
            if (!(UserHomeReply::fromJson(written).attrMap == reply.attrMap)) {
                fuzz::fail(kTarget, QStringLiteral("a reply written back decodes differently"));
            }
        }
    });
    return 0;
}
