#pragma once

#include "utils/user_facing_exception.h"

// The video channel configuration could not be read; the message is shown as it is.
class VideoUploadConfigException : public UserFacingException {
public:
    using UserFacingException::UserFacingException;
};
