#include "utils/link_rules.h"

#include <QUrl>

bool isLaunchableLink(const QUrl& url)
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
