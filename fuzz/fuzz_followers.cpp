// The follower reminders' reader: any body becomes a whole page or fails with its format
// sentence (or the JSON layer's error); every reminder written back reads as itself, and the
// ids are unique once the page is merged after itself.
#include "fuzz_support.h"

#include "models/strict_json_reading.h"
#include "services/message/message_follower_list_service.h"
#include "viewModels/user/message_follower_list_view_model.h"

#include <QSet>

namespace {

constexpr const char* kTarget = "fuzz_followers";

void checkUnique(const QList<SingleFollower>& followers)
{
    QSet<qint64> ids;
    for (const SingleFollower& follower : followers) {
        if (ids.contains(follower.id)) {
            fuzz::fail(kTarget, QStringLiteral("a reminder id twice after merging"));
        }
        ids.insert(follower.id);
    }
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    const QByteArray body = fuzz::bytes(data, size);
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    MessageFollowerList page;
    try {
        page = parseMessageFollowerListFromBody(body);
    } catch (const JsonFormatException&) {
        return 0;
    } catch (const Json::exception&) {
        return 0;
    }
    for (const QList<SingleFollower>* list : {&page.newList, &page.hisList}) {
        for (const SingleFollower& follower : *list) {
            (void)follower.exactFollowTimeLabel();
            (void)follower.relativeFollowTimeLabel();
            if (!(SingleFollower::fromJson(follower.toJson()) == follower)) {
                fuzz::fail(kTarget, QStringLiteral("a reminder written back reads differently"));
            }
        }
        checkUnique(MessageFollowerListViewModel::mergeFollowers(*list, *list));
    }
    (void)json::dump(page.toJson());
    return 0;
}
