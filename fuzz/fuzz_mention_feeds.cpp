// The pages of both mention feeds: any body becomes a whole page or fails with
// JsonFormatException, never part of a page; every record written back reads as itself.
#include "fuzz_support.h"

#include "models/mention/mention_light.h"
#include "models/mention/mention_page.h"
#include "models/mention/mention_reply.h"
#include "models/strict_json_reading.h"

namespace {

constexpr const char* kTarget = "fuzz_mention_feeds";

template <typename T>
void readPage(const QByteArray& body)
{
    MentionPage<T> page;
    {
        // Each feed's reader keeps its own bound (the target reads every input twice); writing
        // the records back is the target's own check and is not the reader's time.
        fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
        try {
            page = MentionPage<T>::fromBody(body);
        } catch (const JsonFormatException&) {
            return;
        }
    }
    for (const QList<T>* list : {&page.newList, &page.oldList}) {
        for (const T& item : *list) {
            const Json written = item.toJson();
            (void)json::dump(written);
            if (!(T::fromJson(written) == item)) {
                fuzz::fail(kTarget, QStringLiteral("a record written back reads differently"));
            }
        }
    }
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    const QByteArray body = fuzz::bytes(data, size);
    readPage<MentionReply>(body);
    readPage<MentionLight>(body);
    return 0;
}
