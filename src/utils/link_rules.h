#pragma once

#include <QString>

#include <optional>

class QUrl;

// Links the program may hand to the system's launcher: http and https with a host, and mailto.
// Everything else (javascript:, file:, data:, custom schemes, relative links) is refused.
bool isLaunchableLink(const QUrl& url);

// Whether a post may carry a link to this address: one whose scheme is http, https or mailto,
// or one without a scheme (a relative address, "//host/…"). Any other scheme (javascript:,
// vbscript:, data:, file:, …) is refused, read the way a browser reads it: tabs and line
// breaks inside it and control characters and blanks before it do not count, and letter case
// does not either.
bool isPublishableLinkAddress(const QString& address);

// The address that a typed link stands for: trimmed, with "https://" put in front when it names
// no scheme or starts with a host and a port ("https:" before "//host/…"; a path starting with
// one "/" stays as it is); none when it is blank or
// its scheme is not http, https or mailto.
std::optional<QString> typedLinkAddress(const QString& typed);
