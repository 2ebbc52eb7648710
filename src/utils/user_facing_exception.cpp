/*
 * Turns a caught exception into text, preferring the QString that a UserFacingException carries
 * over decoding what() as UTF-8.
 */
#include "utils/user_facing_exception.h"

QString describeException(const std::exception& error)
{
    if (const auto* userFacing = dynamic_cast<const UserFacingException*>(&error)) {
        return userFacing->message();
    }
    return QString::fromUtf8(error.what());
}

QString describeException(const std::exception_ptr& error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so it is answered first.
    if (!error) {
        return QStringLiteral("unknown error");
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describeException(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
