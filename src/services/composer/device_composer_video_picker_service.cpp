/*
 * Makes a video record in two waits: the shared local-file pick with a video filter, then a
 * duration probe on the chosen path. An exception from the first wait leaves the task, one from
 * the second is absorbed.
 */
#include "services/composer/device_composer_video_picker_service.h"

#include "services/composer/picked_local_file.h"

FilePickerFilter DeviceComposerVideoPickerService::videoFilter()
{
    return {QStringLiteral("Videos"),
            {QStringLiteral("mov"), QStringLiteral("wmv"), QStringLiteral("mkv"),
             QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("avi"),
             QStringLiteral("mpeg"), QStringLiteral("mpg")}};
}

DeviceComposerVideoPickerService::DeviceComposerVideoPickerService(FilePicker& picker,
                                                                   VideoDurationProbe& probe)
    : m_picker(picker)
    , m_probe(probe)
{}

QCoro::Task<std::optional<PickedComposerVideo>> DeviceComposerVideoPickerService::pickVideo()
{
    // Bound before the first wait, so the code that resumes after the dialog reaches the probe
    // without going through this.
    VideoDurationProbe& probe = m_probe;
    // Each task is made before its wait: temporaries inside a co_await expression are not safe.
    auto picking = pickedLocalFile::pick(m_picker, videoFilter());
    const std::optional<pickedLocalFile::Chosen> chosen = co_await std::move(picking);
    if (!chosen) {
        co_return std::nullopt;
    }
    const QString& path = chosen->path;
    std::optional<std::chrono::milliseconds> duration;
    // The user has already chosen by now, so a failed probe must not lose the pick: path and size
    // still go out.
    try {
        auto probing = probe.probe(path);
        duration = co_await std::move(probing);
    } catch (...) {
        // A probe that fails anyway leaves the duration unknown.
        duration.reset();
    }
    co_return PickedComposerVideo{path, pickedLocalFile::displayName(path), chosen->size, duration};
}
