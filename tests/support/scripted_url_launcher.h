#pragma once

#include "platform/url_launcher.h"

#include <QList>

// Records the links handed to the system instead of opening them.
class ScriptedUrlLauncher final : public UrlLauncher {
public:
    QList<QUrl> opened;
    bool answer = true;

protected:
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return answer;
    }
};
