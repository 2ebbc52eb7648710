#pragma once

#include <QString>

// Names one navigator (one stack of pages) of the router.
struct NavigatorKey {
    QString debugLabel;

    bool operator==(const NavigatorKey& other) const = default;
};
