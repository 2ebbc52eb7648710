#pragma once

#include "models/composer/picked_composer_video.h"

#include <QCoro/QCoroTask>

#include <optional>

// The composer's way to a local video file. None means the user cancelled; a picker that cannot
// open fails with its own error, which reaches the caller.
class ComposerVideoPickerService {
public:
    virtual ~ComposerVideoPickerService() = default;
    virtual QCoro::Task<std::optional<PickedComposerVideo>> pickVideo() = 0;
};
