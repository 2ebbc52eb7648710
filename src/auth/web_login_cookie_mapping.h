#pragma once

#include "auth/auth_cookie_entry.h"

#include <QNetworkCookie>

// A cookie of the login web view as a jar entry: name and value as they are, the path "/" when
// none, the expiry in milliseconds when the cookie has one.
AuthCookieEntry authCookieEntryFromWebCookie(const QNetworkCookie& cookie);
