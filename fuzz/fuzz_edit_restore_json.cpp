// The thread edit restore over any JSON text, read both as the thread's JSON v3 document and as
// its app JSON (whose poll sits under "data"), with no post HTML: it gives a document or its
// own failure (or, for a poll whose choices are no list, a general one), and a document it
// gives ends with a line break and holds every block embed on a line of its own.
#include "fuzz_support.h"

#include "services/composer/thread_edit_html_restore.h"
#include "services/composer/thread_edit_restore_service.h"

#include <stdexcept>

namespace {

constexpr const char* kTarget = "fuzz_edit_restore_json";
namespace restore = thread_edit_html_restore;

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    Json operations;
    {
        fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
        Json parsed = json::tryParse(fuzz::bytes(data, size));
        if (parsed.is_discarded() || !parsed.is_object()) {
            return 0; // the edit page reader hands on objects only
        }
        ThreadEditPostData postData;
        postData.appJsonV3 = parsed;
        postData.jsonV3 = std::move(parsed);
        try {
            operations = ThreadEditRestoreService().restore(postData).content.deltaJson.toJson();
        } catch (const ThreadEditRestoreException&) {
            return 0;
        } catch (const std::invalid_argument&) {
            return 0; // a poll whose choices are no list fails the restore, as it should
        }
    }
    if (restore::ensureBlockEmbedsStandalone(operations) != operations) {
        fuzz::fail(kTarget, QStringLiteral("a block embed shares its line:\n%1")
                                .arg(json::dumpToString(operations).left(2000)));
    }
    if (restore::ensureTrailingNewline(operations) != operations) {
        fuzz::fail(kTarget, QStringLiteral("the document does not end with a line break:\n%1")
                                .arg(json::dumpToString(operations).left(2000)));
    }
    return 0;
}
