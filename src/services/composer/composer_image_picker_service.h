#pragma once

#include "models/composer/picked_composer_image.h"

#include <QCoro/QCoroTask>

#include <optional>

// The composer's way to a local image file. None means the user cancelled; a picker that cannot
// open fails with its own error, which reaches the caller.
class ComposerImagePickerService {
public:
    virtual ~ComposerImagePickerService() = default;
    virtual QCoro::Task<std::optional<PickedComposerImage>> pickImage() = 0;
};
