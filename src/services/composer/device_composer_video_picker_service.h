#pragma once

#include "platform/file_picker.h"
#include "platform/video_duration_probe.h"
#include "services/composer/composer_video_picker_service.h"

// Picks a video through the platform's open-file dialog, one file per pick, and reads its
// length and its duration. The path goes to the composer's record of picked files. A length or
// a duration that cannot be read is none; only the picker's own failure reaches the caller.
class DeviceComposerVideoPickerService final : public ComposerVideoPickerService {
public:
    // "Videos": mov, wmv, mkv, mp4, webm, avi, mpeg and mpg.
    static FilePickerFilter videoFilter();

    // The picker and the probe must outlive the service.
    DeviceComposerVideoPickerService(FilePicker& picker, VideoDurationProbe& probe);

    QCoro::Task<std::optional<PickedComposerVideo>> pickVideo() override;

private:
    FilePicker& m_picker;
    VideoDurationProbe& m_probe;
};
