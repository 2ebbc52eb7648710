// A thread's edit page: any page text gives the post data or the edit page's own failure.
#include "fuzz_support.h"

#include "services/composer/thread_edit_page_service.h"

namespace {

constexpr const char* kTarget = "fuzz_edit_page";

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    try {
        const ThreadEditPostData post = ThreadEditPageService::readEditPage(fuzz::text(data, size));
        if (!post.jsonV3.is_object() ||
            (post.appJsonV3 && (!post.appJsonV3->is_object() || post.appJsonV3->empty()))) {
            fuzz::fail(kTarget, QStringLiteral("a nested member is not a non-empty object"));
        }
        for (const Json& tag : post.tagList) {
            if (!tag.is_object()) {
                fuzz::fail(kTarget, QStringLiteral("a tag is not an object"));
            }
        }
    } catch (const ThreadEditPageException&) {
    }
    return 0;
}
