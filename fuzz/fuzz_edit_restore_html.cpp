// The thread edit restore over any text, read as post HTML or forum web-editor HTML: it never
// fails (but for a poll whose choices are no list), every block embed stands on a line of its
// own, and no embed token that carries an embed is left in the text.
#include "fuzz_support.h"

#include "services/composer/thread_edit_html_restore.h"

#include <stdexcept>

namespace {

constexpr const char* kTarget = "fuzz_edit_restore_html";
namespace restore = thread_edit_html_restore;

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    const QString html = fuzz::text(data, size);
    Json operations;
    {
        fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
        try {
            restore::RestoreProcessingContext context;
            operations = restore::restoreHtmlToDelta(html, context).deltaJson;
        } catch (const std::invalid_argument&) {
            return 0; // a poll whose choices are no list fails the restore, as it should
        }
    }
    if (restore::ensureBlockEmbedsStandalone(operations) != operations) {
        fuzz::fail(kTarget, QStringLiteral("a block embed shares its line:\n%1")
                                .arg(json::dumpToString(operations).left(2000)));
    }
    for (const Json& operation : operations) {
        const Json& insert = json::member(operation, "insert");
        if (!insert.is_string()) {
            continue;
        }
        for (const auto& segment : restore::splitEmbeddedText(json::toQString(insert))) {
            if (segment.payload) {
                fuzz::fail(kTarget, QStringLiteral("an embed token is left in the text:\n%1")
                                        .arg(json::toQString(insert).left(2000)));
            }
        }
    }
    return 0;
}
