#pragma once

#include <QUrl>

// Hands links to the system. Only http, https and mailto links ever get through; any other
// scheme is refused and logged.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // False when the scheme is not allowed or the system could not open the link.
    bool launch(const QUrl& url);

    static bool isAllowed(const QUrl& url);

    // The launcher of the desktop.
    static UrlLauncher& system();

protected:
    virtual bool openUrl(const QUrl& url) = 0;
};

class SystemUrlLauncher final : public UrlLauncher {
protected:
    bool openUrl(const QUrl& url) override;
};
