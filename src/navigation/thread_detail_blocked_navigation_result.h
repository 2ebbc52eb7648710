#pragma once

#include <QMetaType>
#include <QString>

// The thread page closes itself with this when it must not show a thread; the page that
// opened it shows the message.
struct ThreadDetailBlockedNavigationResult {
    QString message;

    friend bool operator==(const ThreadDetailBlockedNavigationResult&,
                           const ThreadDetailBlockedNavigationResult&) = default;
};

Q_DECLARE_METATYPE(ThreadDetailBlockedNavigationResult)
