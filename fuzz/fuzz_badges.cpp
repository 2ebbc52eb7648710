// The red-dot answer's two readers (the profile and the private-message count) and the unread
// schema reader over one body: each gives a value or fails with its format sentence (or the
// JSON layer's error), never a negative count.
#include "fuzz_support.h"

#include "models/strict_json_reading.h"
#include "services/message/unread_message_schema_service.h"
#include "services/user_home/current_user_profile_http_service.h"

namespace {

constexpr const char* kTarget = "fuzz_badges";

template <typename Read>
void readOrRefuse(Read read)
{
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    try {
        read();
    } catch (const JsonFormatException&) {
    } catch (const Json::exception&) {
        // Not JSON, too deep or a number beyond a double: the JSON layer refuses it.
    }
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    const QByteArray body = fuzz::bytes(data, size);
    readOrRefuse([&body] {
        const CurrentUserProfile profile = parseCurrentUserProfileFromBody(body, 1);
        if (profile.username.trimmed().isEmpty()) {
            fuzz::fail(kTarget, QStringLiteral("a profile without a name"));
        }
    });
    readOrRefuse([&body] {
        if (parsePrivateMessageUnreadCountFromBody(body) < 0) {
            fuzz::fail(kTarget, QStringLiteral("a negative private-message count"));
        }
    });
    readOrRefuse([&body] {
        const UnreadMessageBadgeCounts counts = parseUnreadMessageBadgeCountsFromBody(body);
        if (counts.lightCount < 0 || counts.followCount < 0 || counts.replyCount < 0 ||
            counts.privateMessageCount != 0) {
            fuzz::fail(kTarget, QStringLiteral("a negative or foreign unread count"));
        }
    });
    return 0;
}
