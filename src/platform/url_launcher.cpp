#include "platform/url_launcher.h"

#include <QDebug>
#include <QDesktopServices>

bool UrlLauncher::isAllowed(const QUrl& url)
{
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto") {
        return true;
    }
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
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
    return QDesktopServices::openUrl(url);
}
