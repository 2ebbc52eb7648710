// The forum's answers to the composer's writes: a new thread, an edit, a reply, the video upload
// limit and a picture upload. Every body gives a receipt or the write's own failure sentence;
// nothing else may be thrown.
#include "fuzz_support.h"

#include "network/http_response.h"
#include "services/composer/composer_image_upload_service.h"
#include "services/composer/thread_publish_service.h"

#include <chrono>

namespace {

constexpr const char* kTarget = "fuzz_write_answers";

template <typename Exception, typename Read>
void expecting(Read read)
{
    try {
        read();
    } catch (const Exception& error) {
        if (error.message().isEmpty()) {
            fuzz::fail(kTarget, QStringLiteral("a failure without a sentence"));
        }
    }
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    HttpResponse response;
    response.statusCode = 200;
    response.body = fuzz::bytes(data, size);

    for (const bool edit : {false, true}) {
        expecting<ThreadPublishException>(
            [&] { (void)VizuThreadPublishService::readAnswer(response, edit); });
    }
    expecting<ReplyPublishException>([&] { (void)VizuReplyPublishService::readAnswer(response); });
    expecting<ReplyPublishException>([&] {
        ComposerAttachment video;
        video.type = ComposerAttachmentType::video;
        video.duration = std::chrono::milliseconds(15'000);
        video.bytes = 100 * 1'048'576;
        VizuReplyPublishService::checkVideoWithinLimit(
            video, VizuReplyPublishService::readUploadLimit(response));
    });
    expecting<ComposerImageUploadException>([&] {
        (void)VizuComposerImageUploadService::readAnswer({200, fuzz::text(data, size)});
    });
    return 0;
}
