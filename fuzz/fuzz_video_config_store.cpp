// The stored video channel configuration: any text gives a configuration or none, and a
// configuration written back reads as itself.
#include "fuzz_support.h"

#include "services/composer/video_upload_config_store.h"

namespace {

constexpr const char* kTarget = "fuzz_video_config_store";

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    const auto config = VideoUploadConfigStore::readStoredText(fuzz::text(data, size));
    if (!config) {
        return 0;
    }
    if (config->sk.isEmpty() || config->fetchedAtEpochMs < 0 ||
        (config->host && config->host->isEmpty())) {
        fuzz::fail(kTarget, QStringLiteral("a stored configuration broke its own rules"));
    }
    if (VideoUploadConfigStore::readStoredText(VideoUploadConfigStore::storedText(*config)) !=
        config) {
        fuzz::fail(kTarget,
                   QStringLiteral("a stored configuration written back reads differently"));
    }
    return 0;
}
