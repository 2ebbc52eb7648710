/*
 * Supplies one shared signed-out identity that callers may hold by reference.
 */
#include "auth/current_user_identity.h"

const CurrentUserIdentity& CurrentUserIdentity::unauthenticated()
{
    static const CurrentUserIdentity identity;
    return identity;
}
