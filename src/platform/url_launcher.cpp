/*
 * Puts a check of the link rules in front of opening: launch refuses and logs what isAllowed
 * rejects, and only then reaches the openUrl of the subclass.
 */
#include "platform/url_launcher.h"

#include "utils/link_rules.h"

#include <QDebug>
#include <QDesktopServices>

bool UrlLauncher::isAllowed(const QUrl& url)
{
    return isLaunchableLink(url);
}

bool UrlLauncher::launch(const QUrl& url)
{
    if (!isAllowed(url)) {
        // The link itself may carry secrets; the scheme is enough to explain the refusal.
        qWarning().noquote() << "Failed to open a link outside the program: the scheme"
                             << (url.scheme().isEmpty() ? QStringLiteral("(none)") : url.scheme())
                             << "is not allowed";
        return false;
    }
    return openUrl(url);
}

UrlLauncher& UrlLauncher::system()
{
    static SystemUrlLauncher launcher;
    return launcher;
}

bool SystemUrlLauncher::openUrl(const QUrl& url)
{
    // True means the desktop took the request, not that a page has loaded.
    return QDesktopServices::openUrl(url);
}
