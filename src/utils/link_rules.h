#pragma once

class QUrl;

// Links the program may hand to the system's launcher: http and https with a host, and mailto.
// Everything else (javascript:, file:, data:, custom schemes, relative links) is refused.
bool isLaunchableLink(const QUrl& url);
