#pragma once

#include "utils/user_facing_exception.h"

// A private message was not sent; the message is shown as it is.
class PrivateMessageSendException : public UserFacingException {
public:
    using UserFacingException::UserFacingException;
};
