#pragma once

#include "services/composer/composer_video_picker_service.h"

#include <QList>

#include <optional>

// Answers the video picks it is given, in order; none (or no pick left) is a cancelled pick.
class ScriptedVideoPicker final : public ComposerVideoPickerService {
public:
    QList<std::optional<PickedComposerVideo>> picks;
    int pickCount = 0;

    QCoro::Task<std::optional<PickedComposerVideo>> pickVideo() override
    {
        ++pickCount;
        co_return picks.isEmpty() ? std::nullopt : picks.takeFirst();
    }
};
